/*
 * Synthesises the looping game music and encodes it. synth_music seeds two xorshift generators
 * from the piece's seed, picks a four-bar chord progression, then renders chords, bass, melody and
 * drums into a float stereo mix exactly one loop long, wrapping every sample index so tails fold
 * into the start. Bass and melody draw from the same generator in that order, and drums draw only
 * from the second, so reordering the render calls changes the notes of every piece. The mix is
 * then scaled to a fixed peak and packed as interleaved 16-bit samples, which save_mp3 hands to
 * lame through a temporary WAV file.
 */
#include "music.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "art.h"

static const double two_pi = 6.283185307179586;

// xorshift32: the generator's own deterministic random numbers.
struct prng {
    uint32_t s;
};

// Shifts by 13, 17 and 5 in place and returns the new state; a zero state would stay zero forever.
static uint32_t next_random(prng& r)
{
    r.s ^= r.s << 13;
    r.s ^= r.s >> 17;
    r.s ^= r.s << 5;
    return r.s;
}

// Modulo of the next value, so n must be positive; results lie in 0 to n - 1.
static int pick(prng& r, int n) { return int(next_random(r) % uint32_t(n)); }
// Keeps the top 24 bits and divides by 2 to the 24th, giving a value in [0, 1) that a double holds
// exactly.
static double unit(prng& r) { return (next_random(r) >> 8) / 16777216.0; }

static prng seeded(uint32_t seed)
{
    // A multiply and add spread nearby seeds apart; zero is replaced because xorshift never leaves
    // it, and eight discarded steps mix the state before first use.
    prng r{seed * 2654435761u + 0x9e3779b9u};
    if (r.s == 0) r.s = 1;
    for (int i = 0; i < 8; i++) next_random(r);
    return r;
}

// One pass of the piece as floats; every write wraps around its end, which is
// what makes the loop seamless.
struct mix {
    // Both channels are one loop's frames long; the length must not be zero, since add takes the
    // index modulo it.
    std::vector<float> left, right;
    int rate;
};

// Constant-power panning; pan -1 is left, 1 right.
struct pan_gains {
    float left, right;
};

static pan_gains pan_at(float pan)
{
    // Maps pan onto a quarter turn: -1 gives angle 0 (left 1, right 0), 0 gives pi/4 (both about
    // 0.707), 1 gives pi/2; left squared plus right squared is always 1.
    double a = (pan + 1.0) * (two_pi / 8.0);
    return {float(std::cos(a)), float(std::sin(a))};
}

static void add(mix& m, size_t i, float v, pan_gains g)
{
    // The wrap: in a 100-frame mix, index 103 lands on frame 3, so a release ringing past the end
    // sounds at the loop's start.
    size_t k = i % m.left.size();
    m.left[k] += v * g.left;
    m.right[k] += v * g.right;
}

// exp(-t / seconds) advanced one sample at a time by multiplying.
static double decay_step(double seconds, int rate) { return std::exp(-1.0 / (seconds * rate)); }

struct envelope {
    double attack, decay, sustain, release;  // seconds, seconds, level, seconds
};

// Equal temperament from MIDI 69 at 440 Hz; MIDI 57 gives 220 Hz.
static double note_frequency(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// ph is the phase in [0, 1): square starts each cycle high, saw ramps from -1 to 1, triangle falls
// from 1 at phase 0 to -1 at 0.5 and rises back.
static double oscillator(instrument w, double ph)
{
    switch (w) {
    case inst_square: return ph < 0.5 ? 0.6 : -0.6;
    case inst_saw: return 2.0 * ph - 1.0;
    case inst_triangle: return 4.0 * std::fabs(ph - 0.5) - 1.0;
    case inst_sine: return std::sin(two_pi * ph);
    case inst_organ:
        return 0.6 * std::sin(two_pi * ph) + 0.3 * std::sin(2 * two_pi * ph) +
               0.15 * std::sin(3 * two_pi * ph);
    }
    // Reached only for an instrument value outside the listed ones.
    return 0.0;
}

// A pitched note starting at start seconds, held for hold seconds, then released.
static void render_tone(mix& m, double start, double hold, int midi, instrument w, float amp,
                        float pan, const envelope& e)
{
    double f = note_frequency(midi);
    // Samples are counted from the rounded start; the note covers hold plus release, and tails
    // past the mix end wrap through add.
    size_t first = size_t(std::lround(start * m.rate));
    size_t count = size_t((hold + e.release) * m.rate);
    // Square and saw go through a gentle low-pass so they are not harsh.
    bool filtered = w == inst_square || w == inst_saw;
    // One-pole low-pass with a 2500 Hz cutoff: each sample, y moves the fraction lp of the way
    // toward the oscillator output.
    double lp = 1.0 - std::exp(-two_pi * 2500.0 / m.rate), y = 0.0;
    double fall = decay_step(e.decay, m.rate), above_sustain = 1.0;
    pan_gains g = pan_at(pan);
    for (size_t i = 0; i < count; i++) {
        double t = double(i) / m.rate;
        double level;
        // Linear attack from 0 to 1; the decay towards sustain starts only after it, because
        // above_sustain is multiplied only in the else branch. With decay 0.25 s and sustain 0.55,
        // a quarter second after the attack the level is 0.55 + 0.45 / e, about 0.72.
        if (t < e.attack) {
            level = t / e.attack;
        } else {
            level = e.sustain + (1.0 - e.sustain) * above_sustain;
            above_sustain *= fall;
        }
        // After hold the level fades linearly and reaches zero at hold + release, which is where
        // count ends.
        if (t > hold) level *= 1.0 - (t - hold) / e.release;
        // Phase comes from absolute time rather than an accumulator, which suits a fixed frequency
        // and cannot drift.
        double ph = std::fmod(f * t, 1.0);
        double x = oscillator(w, ph);
        y = filtered ? y + lp * (x - y) : x;
        add(m, first + i, float(y * level * amp), g);
    }
}

static void render_kick(mix& m, double start, float amp)
{
    size_t first = size_t(std::lround(start * m.rate));
    size_t count = size_t(0.3 * m.rate);
    // Frequency sweeps from 155 Hz down towards 45 Hz with a 30 ms time constant; because it
    // changes every sample, phase is accumulated instead of computed from t.
    double ph = 0.0, sweep = 1.0, body = 1.0;
    double sweep_step = decay_step(0.03, m.rate), body_step = decay_step(0.09, m.rate);
    pan_gains g = pan_at(0.0f);
    for (size_t i = 0; i < count; i++) {
        double t = double(i) / m.rate;
        double f = 45.0 + 110.0 * sweep;
        ph += f / m.rate;
        // A 2 ms ramp avoids a click, the body decays over 90 ms and the last factor brings the
        // 0.3 s tail to zero.
        double level = std::min(1.0, t / 0.002) * body * (1.0 - t / 0.3);
        add(m, first + i, float(std::sin(two_pi * ph) * level * amp), g);
        sweep *= sweep_step;
        body *= body_step;
    }
}

// Noise bursts: a snare (noise over a short tone) or a hat (high-passed noise).
static void render_noise_hit(mix& m, prng& noise, double start, float amp, bool snare,
                             double decay, float pan)
{
    size_t first = size_t(std::lround(start * m.rate));
    // Six decay constants: exp(-6) is about 0.0025, and the linear factor in fade takes the last
    // sample to near zero anyway.
    size_t count = size_t(decay * 6.0 * m.rate);
    double lp = 1.0 - std::exp(-two_pi * 6000.0 / m.rate), low = 0.0;
    double hit = 1.0, hit_step = decay_step(decay, m.rate);
    double tone = 1.0, tone_step = decay_step(0.04, m.rate);
    pan_gains g = pan_at(pan);
    for (size_t i = 0; i < count; i++) {
        double t = double(i) / m.rate;
        double n = unit(noise) * 2.0 - 1.0;
        // low is the noise through a 6000 Hz one-pole low-pass; the hat uses n - low, the part the
        // low-pass removed, while the snare mixes low with a 185 Hz tone decaying over 40 ms.
        low += lp * (n - low);
        double fade = std::min(1.0, t / 0.001) * hit * (1.0 - double(i) / count);
        double v = snare ? 0.6 * low + 0.5 * std::sin(two_pi * 185.0 * t) * tone : n - low;
        add(m, first + i, float(v * fade * amp), g);
        hit *= hit_step;
        tone *= tone_step;
    }
}

static const int major_steps[7] = {0, 2, 4, 5, 7, 9, 11};
static const int minor_steps[7] = {0, 2, 3, 5, 7, 8, 10};
// Chord progressions as scale degrees of each bar's chord, 0 = the tonic.
static const int major_progressions[4][4] = {{0, 4, 5, 3}, {0, 5, 3, 4}, {0, 3, 4, 3}, {5, 3, 0, 4}};
static const int minor_progressions[4][4] = {{0, 5, 2, 6}, {0, 3, 4, 0}, {0, 6, 5, 6}, {0, 5, 3, 4}};

static int degree_note(const music_piece& p, int degree)
{
    // Floor division by 7 so negative degrees work: degree -1 gives octave -1 and step index 6;
    // degree 9 gives octave 1 and index 2, which in major is root + 16 semitones.
    int octave = degree >= 0 ? degree / 7 : -((6 - degree) / 7);
    int d = degree - 7 * octave;
    return p.root_note + 12 * octave + (p.minor ? minor_steps : major_steps)[d];
}

static bool in_chord(int degree, int chord)
{
    // True when degree is the root, third or fifth of the triad on chord; the double modulo keeps
    // the distance in 0 to 6 for negative differences.
    int d = ((degree - chord) % 7 + 7) % 7;
    return d == 0 || d == 2 || d == 4;
}

// Start of an eighth-note slot in seconds; off-beat eighths are swung late.
static double slot_time(const music_piece& p, int slot)
{
    // Example: slot 3 with swing 0.5 is beat 1 + 0.5 + 0.083 = 1.583, which at 120 bpm starts at
    // 0.79 s. Full swing puts off-beats two thirds into the beat.
    double beat = slot / 2 + (slot % 2 ? 0.5 + p.swing / 6.0 : 0.0);
    return beat * 60.0 / p.tempo_bpm;
}

struct motif_note {
    int slot, length, step;  // eighth slots within two bars; melodic step in degrees
};

static std::vector<motif_note> make_motif(prng& r)
{
    // Steps of -1 and 1 appear twice, so small moves are the likeliest.
    static const int steps[] = {-2, -1, -1, 1, 1, 2, 0, 3, -3};
    std::vector<motif_note> notes;
    int slot = 0;
    // Fills two bars of eighths: lengths 1 to 3, clipped at slot 16; slot 0 always gets a note,
    // later slots three times in four, and one time in five a rest slot follows. The keep-or-drop
    // pick is not drawn at slot 0, which the random sequence depends on.
    while (slot < 16) {
        int length = 1 + pick(r, 3);
        if (slot + length > 16) length = 16 - slot;
        if (slot == 0 || pick(r, 4) != 0) notes.push_back({slot, length, steps[pick(r, 9)]});
        slot += length + (pick(r, 5) == 0 ? 1 : 0);
    }
    return notes;
}

static void render_melody(mix& m, const music_piece& p, const int* progression, prng& r)
{
    // Motif a is drawn before b, both from r after the bass pattern was picked. degree starts an
    // octave above the first chord's root and carries across notes, so the line wanders from one
    // motif into the next.
    std::vector<motif_note> a = make_motif(r), b = make_motif(r);
    double eighth = 30.0 / p.tempo_bpm;
    envelope e{0.008, 0.25, 0.55, 0.06};
    int degree = 7 + progression[0];
    for (int unit_start = 0; unit_start < p.bars; unit_start += 2) {
        // Four-bar sections in the order A A B A.
        const std::vector<motif_note>& motif = (unit_start / 4) % 4 == 2 ? b : a;
        for (const motif_note& n : motif) {
            // A motif spans two bars; with an odd bar count the last unit stops at the piece's
            // end.
            int bar = unit_start + n.slot / 8;
            if (bar >= p.bars) break;
            int chord = progression[bar % 4];
            degree += n.step;
            // Keeps the melody within degrees 5 to 14 by folding back three degrees at either
            // edge.
            if (degree < 5) degree += 3;
            if (degree > 14) degree -= 3;
            // Notes on the beat land on a chord tone.
            if (n.slot % 2 == 0) {
                // Moves towards degree 9, the middle of that range; a chord tone is never more
                // than two degrees away.
                int toward_middle = degree > 9 ? -1 : 1;
                while (!in_chord(degree, chord)) degree += toward_middle;
            }
            int slot = unit_start * 8 + n.slot;
            double start = slot_time(p, slot);
            // Sounds for 85% of the notated length, then the 60 ms release follows.
            double hold = n.length * eighth * 0.85;
            // An octave above the degree's pitch, as the bass sits an octave below.
            int midi = degree_note(p, degree) + 12;
            render_tone(m, start, hold, midi, p.melody, 0.22f, -0.25f, e);
            // A quieter echo a dotted eighth later on the other side.
            render_tone(m, start + 3 * eighth, hold, midi, p.melody, 0.08f, 0.5f, e);
        }
    }
}

static void render_bass(mix& m, const music_piece& p, const int* progression, prng& r)
{
    // Per bar: slot, length in slots, interval (0 root, 4 fifth, 7 octave) in degrees.
    static const int patterns[3][5][3] = {
        {{0, 2, 0}, {3, 1, 0}, {4, 2, 4}, {6, 1, 7}, {7, 1, 4}},
        {{0, 1, 0}, {2, 1, 7}, {4, 1, 0}, {6, 1, 7}, {7, 1, 4}},
        {{0, 3, 0}, {3, 1, 0}, {4, 2, 4}, {6, 2, 2}, {8, 0, 0}},
    };
    // Drawn from r before the melody motifs.
    const int(*pattern)[3] = patterns[pick(r, 3)];
    double eighth = 30.0 / p.tempo_bpm;
    envelope e{0.005, 0.15, 0.7, 0.03};
    for (int bar = 0; bar < p.bars; bar++) {
        int chord = progression[bar % 4];
        // Entries stop at the first slot of 8 or more, so the third pattern plays four notes per
        // bar.
        for (int i = 0; i < 5 && pattern[i][0] < 8; i++) {
            // An octave below the chord degree plus the pattern's interval.
            int midi = degree_note(p, chord + pattern[i][2]) - 12;
            if (pattern[i][2] == 7) midi = degree_note(p, chord);
            render_tone(m, slot_time(p, bar * 8 + pattern[i][0]), pattern[i][1] * eighth * 0.9,
                        midi, p.bass, 0.3f, 0.0f, e);
        }
    }
}

static void render_chords(mix& m, const music_piece& p, const int* progression)
{
    // Four beats per bar at 60 / tempo seconds each.
    double bar_seconds = 240.0 / p.tempo_bpm;
    envelope e{0.04, 0.6, 0.6, 0.15};
    for (int bar = 0; bar < p.bars; bar++) {
        int chord = progression[bar % 4];
        // Triad of the bar's chord (degrees chord, +2, +4); each note stops 50 ms before the bar
        // ends and its 0.15 s release overlaps the next bar.
        for (int i = 0; i < 3; i++)
            render_tone(m, bar * bar_seconds, bar_seconds - 0.05, degree_note(p, chord + 2 * i),
                        p.chords, 0.06f, 0.35f, e);
    }
}

static void render_drums(mix& m, const music_piece& p, prng& noise)
{
    if (p.drums == drums_none) return;
    for (int bar = 0; bar < p.bars; bar++) {
        // The last bar of every eight, and of the piece, ends in a snare fill.
        bool fill = bar % 8 == 7 || bar == p.bars - 1;
        for (int s = 0; s < 8; s++) {
            double t = slot_time(p, bar * 8 + s);
            bool beat = s % 2 == 0;
            bool kick = false, snare = false;
            switch (p.drums) {
            // Rock kicks on 1, 3 and the and of 3, disco on every beat, halftime on 1 and the and
            // of 2; a fill then overrides the snare.
            case drums_rock: kick = s == 0 || s == 4 || s == 5; snare = s == 2 || s == 6; break;
            case drums_disco: kick = beat; snare = s == 2 || s == 6; break;
            case drums_halftime: kick = s == 0 || s == 3; snare = s == 4; break;
            case drums_none: break;
            }
            if (fill && s >= 5) snare = true;
            if (kick) render_kick(m, t, 0.5f);
            // Fill snares grow louder: 0.4 at slot 5, 0.44 at 6, 0.48 at 7, against 0.3 for the
            // normal backbeat.
            if (snare) render_noise_hit(m, noise, t, fill && s >= 5 ? 0.2f + 0.04f * s : 0.3f,
                                        true, 0.07, 0.1f);
            // Hats on every eighth except in halftime, which keeps only the beats; disco's
            // off-beat hats decay four times slower.
            bool open = p.drums == drums_disco && !beat;
            if (p.drums != drums_halftime || beat)
                render_noise_hit(m, noise, t, beat ? 0.09f : 0.06f, false, open ? 0.08 : 0.02,
                                 0.4f);
        }
    }
}

double music_length_seconds(const music_piece& piece)
{
    // Four beats per bar: 12 bars at 84 bpm last 12 * 240 / 84, about 34.3 s.
    return piece.bars * 240.0 / piece.tempo_bpm;
}

std::vector<int16_t> synth_music(const music_piece& piece, int rate)
{
    size_t frames = size_t(std::lround(music_length_seconds(piece) * rate));
    mix m{std::vector<float>(frames), std::vector<float>(frames), rate};
    prng r = seeded(piece.seed), noise = seeded(piece.seed ^ 0x5bd1e995u);
    const int* progression =
        (piece.minor ? minor_progressions : major_progressions)[pick(r, 4)];
    render_chords(m, piece, progression);
    render_bass(m, piece, progression, r);
    render_melody(m, piece, progression, r);
    render_drums(m, piece, noise);

    // Starts above zero so a silent mix does not divide by zero.
    float peak = 1e-6f;
    for (size_t i = 0; i < frames; i++)
        peak = std::max(peak, std::max(std::fabs(m.left[i]), std::fabs(m.right[i])));
    // Leave headroom for the encoder's overshoot and the games' own samples.
    double gain = 0.6 * 32767.0 / peak;
    // Interleaved: frame i is left at 2i and right at 2i + 1.
    std::vector<int16_t> out(frames * 2);
    for (size_t i = 0; i < frames; i++) {
        out[2 * i] = int16_t(std::lround(m.left[i] * gain));
        out[2 * i + 1] = int16_t(std::lround(m.right[i] * gain));
    }
    return out;
}

void save_mp3(const std::string& path, const std::vector<int16_t>& stereo, int rate)
{
    std::string wav = path + ".tmp.wav";
    save_wav16(wav, stereo, rate, 2);
    pid_t pid = fork();
    // The child runs lame from the PATH; if exec fails it leaves with 127 through _exit, which
    // skips the atexit handlers and stdio buffers it inherited from the parent.
    if (pid == 0) {
        const char* argv[] = {"lame", "--quiet", "-b", "128", "--cbr", wav.c_str(), path.c_str(),
                              nullptr};
        execvp(argv[0], const_cast<char* const*>(argv));
        _exit(127);
    }
    int status = -1;
    if (pid > 0)
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    // The WAV is removed whether or not encoding succeeded.
    unlink(wav.c_str());
    // A failed fork, a lame ended by a signal or any nonzero exit status stops the whole generator
    // with status 1.
    if (pid < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fprintf(stderr, "asset generator: lame could not encode %s\n", path.c_str());
        exit(1);
    }
}
