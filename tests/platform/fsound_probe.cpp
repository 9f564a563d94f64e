// Plays one music file through the layer under a small script, for the tests
// that capture what really comes out of the sound device. Parameters come
// from the environment (the test harness starts programs without arguments):
//   PROBE_FILE    the MP3 file
//   PROBE_SCRIPT  words run in order: "play", "stop", or a number of seconds
//                 to sleep, e.g. "play 2 stop 1"
// Needs DISPLAY: Allegro's ALSA driver comes with the X11 system driver.
#include <allegro.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>

#include "fsound.h"

int main()
{
    const char* file = getenv("PROBE_FILE");
    const char* script = getenv("PROBE_SCRIPT");
    if (!file || !script) {
        fprintf(stderr, "fsound_probe: set PROBE_FILE and PROBE_SCRIPT\n");
        return 2;
    }
    if (allegro_init() != 0) {
        fprintf(stderr, "fsound_probe: cannot start Allegro: %s\n", allegro_error);
        return 1;
    }
    printf("init %d\n", FSOUND_Init(44100, 32, 0));
    FSOUND_STREAM* stream = FSOUND_Stream_Open(file, FSOUND_LOOP_NORMAL, 0, 0);
    if (!stream) return 1;
    std::istringstream words(script);
    std::string word;
    while (words >> word) {
        if (word == "play")
            printf("play %d\n", FSOUND_Stream_Play(0, stream));
        else if (word == "stop")
            printf("stop %d\n", FSOUND_Stream_Stop(stream));
        else
            std::this_thread::sleep_for(std::chrono::duration<double>(atof(word.c_str())));
    }
    FSOUND_Close();
    puts("closed");
    return 0;
}
END_OF_MAIN()
