// Music of the asset generator: small synthesised pieces (melody, bass line,
// chords, drums) that loop seamlessly, and their MP3 encoding with lame.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

enum instrument {
    inst_square,    // hollow chiptune lead
    inst_saw,       // bright, filtered
    inst_triangle,  // soft, flute-like
    inst_sine,      // pure
    inst_organ,     // sine with octave and fifth partials
};

enum drum_style {
    drums_rock,       // kick on 1 and 3, snare on 2 and 4, eighth hats
    drums_disco,      // kick on every beat, open hats on the off-beats
    drums_halftime,   // kick on 1, snare on 3, sparse and heavy
    drums_none,
};

struct music_piece {
    uint32_t seed = 1;        // picks the chord progression, the motifs and fills
    int tempo_bpm = 120;      // quarter notes a minute
    int root_note = 57;       // MIDI note of the key's tonic (57 = A3)
    bool minor = false;       // natural minor instead of major
    int bars = 16;            // 4/4 bars; with the tempo this sets the length
    double swing = 0.0;       // 0 straight eighths, 1 full triplet swing
    instrument melody = inst_square;
    instrument bass = inst_triangle;
    instrument chords = inst_organ;
    drum_style drums = drums_rock;
};

// Seconds the piece lasts (one pass of the loop).
double music_length_seconds(const music_piece& piece);
// Interleaved stereo 16-bit samples of one pass. The piece is periodic: notes
// ringing past the end are mixed into its start, so looping it is seamless.
std::vector<int16_t> synth_music(const music_piece& piece, int rate);
// Encodes to MP3 with lame (128 kbit/s CBR, deterministic, with the header
// that makes decoding gapless) through a temporary WAV beside path. Exits with
// a message when lame fails.
void save_mp3(const std::string& path, const std::vector<int16_t>& stereo, int rate);
