// Which of a game's music streams the stream layer plays.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "fsound.h"

// Success when streams[expected] plays and none of the other count streams
// does; otherwise names the ones that play.
inline testing::AssertionResult plays_only(FSOUND_STREAM* const* streams, int count, int expected)
{
    std::string playing;
    bool only = true;
    for (int i = 0; i < count; i++) {
        bool plays = stream_playing(streams[i]) == 1;
        if (plays) playing += " " + std::to_string(i);
        if (plays != (i == expected)) only = false;
    }
    if (only) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "only stream " << expected << " should play; playing:"
                                       << (playing.empty() ? " none" : playing);
}
