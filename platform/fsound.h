// Looping music streams: the small sound-library interface the haysearch and
// platform games play their MP3 music through. Our own layer over libmpg123
// and Allegro's audio streams.
#pragma once

struct FSOUND_STREAM;

enum { FSOUND_LOOP_NORMAL = 2 };

// Starts the layer: mixrate, maximum software channels, flags. Installs
// Allegro's digital sound when the game has not. Returns 1 on success.
signed char FSOUND_Init(int mixrate, int maxsoftwarechannels, unsigned int flags);
// Opens a whole MP3 file as a stream; mode FSOUND_LOOP_NORMAL loops it. Returns
// null (after one line on stderr naming the file) when it cannot be played.
FSOUND_STREAM* FSOUND_Stream_Open(const char* name_or_data, unsigned int mode, int offset,
                                  int length);
// Starts the stream on the given channel; returns the channel, or -1.
int FSOUND_Stream_Play(int channel, FSOUND_STREAM* stream);
// Stops the stream; harmless on a stream that is not playing or null.
signed char FSOUND_Stream_Stop(FSOUND_STREAM* stream);
// Stops everything and frees the layer.
void FSOUND_Close();
