#include <cstdio>
#include <cstdlib>

#include "generators.h"
#include "music.h"

// Two contrasting pieces (one also at a lower rate), and a list of how many
// frames each holds so the decoding tests know what to expect.
void generate_test_music(const std::string& dir)
{
    music_piece bright;
    bright.seed = 11;
    bright.tempo_bpm = 120;
    bright.root_note = 60;
    bright.bars = 12;  // 24 s
    bright.melody = inst_square;
    bright.drums = drums_rock;

    music_piece dark;
    dark.seed = 23;
    dark.tempo_bpm = 96;
    dark.root_note = 55;
    dark.minor = true;
    dark.bars = 8;  // 20 s
    dark.swing = 0.8;
    dark.melody = inst_triangle;
    dark.bass = inst_saw;
    dark.chords = inst_sine;
    dark.drums = drums_halftime;

    // The layer resamples other rates to 44100 Hz.
    struct named {
        const char* file;
        const music_piece* piece;
        int rate;
    } pieces[] = {{"bright.mp3", &bright, 44100}, {"dark.mp3", &dark, 44100},
                  {"bright_22k.mp3", &bright, 22050}};
    FILE* list = fopen((dir + "/frames.txt").c_str(), "w");
    if (!list) {
        fprintf(stderr, "asset generator: cannot write %s/frames.txt\n", dir.c_str());
        exit(1);
    }
    for (const named& n : pieces) {
        std::vector<int16_t> pcm = synth_music(*n.piece, n.rate);
        save_mp3(dir + "/" + n.file, pcm, n.rate);
        fprintf(list, "%s %zu\n", n.file, pcm.size() / 2);
    }
    fclose(list);
}
