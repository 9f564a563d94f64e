// The furball game's frame assets: the title and finish pictures, the counter
// glyph strip, the music and the sound effects.
#include <cmath>
#include <cstdint>
#include <vector>

#include "art.h"
#include "generators.h"
#include "music.h"

namespace {

constexpr rgba clear = {0, 0, 0, 0};
constexpr rgba ink = {255, 250, 230, 255};
constexpr rgba outline = {20, 10, 30, 255};
constexpr rgba title_band = {70, 30, 110, 255};
constexpr rgba space_band = {150, 40, 30, 255};
constexpr rgba gold = {255, 200, 40, 255};
constexpr int effect_rate = 22050;

// The game draws its pictures with the texture's last row at the top of the
// screen (and SOIL puts a file's first row at t = 0), so every picture is
// stored upside down.
image upside_down(const image& im)
{
    image out = im;
    for (int y = 0; y < im.h; y++)
        for (int x = 0; x < im.w; x++) out.at(x, y) = im.at(x, im.h - 1 - y);
    return out;
}

// Text with a dark rim around every letter, so it reads over any world.
void outlined_text(image& im, int x, int y, int scale, rgba c, const std::string& text)
{
    int rim = scale / 2 + 1;
    for (int dy = -rim; dy <= rim; dy++)
        for (int dx = -rim; dx <= rim; dx++) draw_text(im, x + dx, y + dy, scale, outline, text);
    draw_text(im, x, y, scale, c, text);
}

void centred_text(image& im, int y, int scale, rgba c, const std::string& text)
{
    outlined_text(im, (im.w - text_width(text, scale)) / 2, y, scale, c, text);
}

// A little furball: a disc with spiky hair and two eyes.
void draw_furball(image& im, int cx, int cy, int r, rgba fur)
{
    for (int k = 0; k < 48; k++) {
        double a = k * 2 * M_PI / 48;
        double len = r * (k % 2 ? 1.35 : 1.2);
        draw_line(im, cx, cy, cx + int(std::lround(std::cos(a) * len)),
                  cy + int(std::lround(std::sin(a) * len)), fur);
    }
    fill_circle(im, cx, cy, r, fur);
    for (int side : {-1, 1}) {
        fill_circle(im, cx + side * r / 3, cy - r / 4, r / 4, {255, 255, 255, 255});
        fill_circle(im, cx + side * r / 3, cy - r / 4, r / 9, outline);
    }
}

void band(image& im, int y0, int y1, rgba c)
{
    fill_rect(im, 0, y0, im.w - 1, y1, c);
    fill_rect(im, 0, y0, im.w - 1, y0 + 3, gold);
    fill_rect(im, 0, y1 - 3, im.w - 1, y1, gold);
}

// Title: a name banner at the top and the prompt at the bottom; between them
// the world shows through.
void make_title(const std::string& path)
{
    image im(512, 512, clear);
    band(im, 32, 176, title_band);
    centred_text(im, 60, 6, gold, "FURBALL");
    centred_text(im, 132, 2, ink, "SHOOT THEM ALL");
    draw_furball(im, 44, 104, 20, {200, 120, 60, 255});
    draw_furball(im, 468, 104, 20, {120, 170, 230, 255});
    band(im, 408, 472, space_band);
    centred_text(im, 424, 4, ink, "PRESS SPACE");
    save_tga32(path, upside_down(im));
}

void make_finish(const std::string& path)
{
    image im(512, 512, clear);
    band(im, 176, 336, title_band);
    centred_text(im, 200, 6, gold, "THE END");
    centred_text(im, 264, 2, ink, "THANKS FOR PLAYING");
    centred_text(im, 296, 2, ink, "PRESS ESC TO QUIT");
    save_tga32(path, upside_down(im));
}

// Counter glyphs 0-9 and the colon, equal-width cells side by side across
// 512 columns. A glyph's quad is wider than its pitch, so each cell keeps
// clear margins that let the neighbour overlap unseen.
void make_numbers(const std::string& path)
{
    const int cells = 11;
    image strip(512, 64, clear);
    for (int g = 0; g < cells; g++) {
        std::string ch(1, g < 10 ? char('0' + g) : ':');
        // Drawn 32 by 32 with its rim, then stretched to the strip's height:
        // the quad shows it at about 26 by 19 pixels.
        image glyph(44, 40, clear);
        outlined_text(glyph, 6, 4, 4, ink, ch);
        int x0 = g * strip.w / cells + 1;
        for (int y = 0; y < strip.h; y++)
            for (int x = 0; x < glyph.w; x++)
                strip.at(x0 + x, y) = glyph.at(x, y * glyph.h / strip.h);
    }
    save_tga32(path, upside_down(strip));
}

// --- sound effects ---

struct noise_source {
    uint32_t state;
};

double noise(noise_source& n)
{
    n.state ^= n.state << 13;
    n.state ^= n.state >> 17;
    n.state ^= n.state << 5;
    return n.state / 2147483648.0 - 1.0;
}

std::vector<float> silence(double seconds)
{
    return std::vector<float>(size_t(seconds * effect_rate), 0.0f);
}

// Peak-normalised to 90 % and written as 16-bit mono.
void save_effect(const std::string& path, const std::vector<float>& s)
{
    float peak = 1e-6f;
    for (float v : s) peak = std::max(peak, std::fabs(v));
    std::vector<int16_t> out(s.size());
    for (size_t i = 0; i < s.size(); i++) out[i] = int16_t(std::lround(s[i] / peak * 0.9 * 32767));
    save_wav16(path, out, effect_rate, 1);
}

double envelope(double t, double length, double attack, double release)
{
    if (t < attack) return t / attack;
    if (t > length - release) return std::max(0.0, (length - t) / release);
    return 1.0;
}

struct formant {
    double hz, width, gain;
};

// A voiced sound: the harmonics of a gliding pitch weighted by the vocal
// formants of a vowel that morphs from `from` to `to`.
void add_voice(std::vector<float>& s, double start, double length, double pitch0, double pitch1,
               double vibrato, const formant* from, const formant* to, float amp)
{
    double phase = 0;
    size_t i0 = size_t(start * effect_rate), n = size_t(length * effect_rate);
    for (size_t i = 0; i < n && i0 + i < s.size(); i++) {
        double t = double(i) / effect_rate, u = t / length;
        double f0 = pitch0 * std::pow(pitch1 / pitch0, u) * (1 + vibrato * std::sin(2 * M_PI * 6 * t));
        phase += 2 * M_PI * f0 / effect_rate;
        double v = 0;
        for (int k = 1; k * f0 < 5000; k++) {
            double w = 0;
            for (int f = 0; f < 3; f++) {
                double hz = from[f].hz + (to[f].hz - from[f].hz) * u;
                double d = (k * f0 - hz) / from[f].width;
                w += from[f].gain * std::exp(-d * d);
            }
            v += w / k * std::sin(k * phase);
        }
        s[i0 + i] += float(amp * v * envelope(t, length, 0.02, 0.08));
    }
}

const formant vowel_u[3] = {{300, 120, 1}, {870, 150, 0.5}, {2240, 200, 0.2}};
const formant vowel_o[3] = {{500, 120, 1}, {900, 150, 0.6}, {2400, 200, 0.2}};
const formant vowel_a[3] = {{750, 130, 1}, {1200, 160, 0.7}, {2600, 200, 0.3}};
const formant vowel_e[3] = {{450, 120, 1}, {1900, 160, 0.6}, {2600, 200, 0.3}};
const formant vowel_i[3] = {{280, 110, 1}, {2250, 170, 0.5}, {2900, 200, 0.3}};
const formant vowel_n[3] = {{250, 90, 1}, {1700, 200, 0.1}, {2600, 200, 0.05}};

// "You know": a gliding "yu" and a falling "noh".
void make_youknow(const std::string& path)
{
    std::vector<float> s = silence(0.85);
    add_voice(s, 0.02, 0.28, 190, 210, 0.01, vowel_i, vowel_u, 1.0f);
    add_voice(s, 0.33, 0.08, 200, 195, 0.0, vowel_n, vowel_n, 0.6f);
    add_voice(s, 0.40, 0.42, 200, 150, 0.015, vowel_o, vowel_u, 1.0f);
    save_effect(path, s);
}

// A shot: a crack of noise over a falling low thump.
void make_shot(const std::string& path)
{
    std::vector<float> s = silence(0.45);
    noise_source n{0x5107u};
    double low = 0, phase = 0;
    for (size_t i = 0; i < s.size(); i++) {
        double t = double(i) / effect_rate;
        low += (noise(n) - low) * 0.25;
        phase += 2 * M_PI * (120 * std::exp(-t * 12) + 40) / effect_rate;
        s[i] = float(low * std::exp(-t * 18) + 0.8 * std::sin(phase) * std::exp(-t * 9));
    }
    save_effect(path, s);
}

// A hit: a wet swish of band-limited noise whose brightness sweeps down.
void make_slash(const std::string& path)
{
    std::vector<float> s = silence(0.35);
    noise_source n{0x51a5u};
    double lp = 0, prev = 0;
    for (size_t i = 0; i < s.size(); i++) {
        double t = double(i) / effect_rate;
        double cut = 0.6 * std::exp(-t * 8) + 0.03;
        lp += (noise(n) - lp) * cut;
        double hp = lp - prev;
        prev = lp;
        s[i] = float((hp * 4 + lp) * envelope(t, 0.35, 0.01, 0.25));
    }
    save_effect(path, s);
}

// A two-note call whistle: up, then a falling slide.
void make_whistle(const std::string& path)
{
    std::vector<float> s = silence(0.9);
    double phase = 0;
    for (size_t i = 0; i < s.size(); i++) {
        double t = double(i) / effect_rate;
        double f = t < 0.3 ? 1500 + 900 * (t / 0.3) : 2400 - 1100 * ((t - 0.3) / 0.6);
        f *= 1 + 0.01 * std::sin(2 * M_PI * 7 * t);
        phase += 2 * M_PI * f / effect_rate;
        double gap = (t > 0.28 && t < 0.34) ? 0.2 : 1.0;
        s[i] = float(std::sin(phase) * gap * envelope(t, 0.9, 0.02, 0.15));
    }
    save_effect(path, s);
}

struct cry {
    double length, pitch0, pitch1, vibrato;
    const formant* from;
    const formant* to;
};

// Chatter: short squeaks, each furball voice its own pitch and vowel.
void make_chatter(const std::string& path, int n)
{
    static const cry voices[8] = {
        {0.18, 700, 900, 0.03, vowel_i, vowel_e}, {0.22, 600, 500, 0.04, vowel_e, vowel_a},
        {0.15, 900, 1100, 0.02, vowel_i, vowel_i}, {0.25, 500, 700, 0.05, vowel_u, vowel_i},
        {0.20, 800, 600, 0.03, vowel_a, vowel_e}, {0.12, 1000, 1200, 0.02, vowel_e, vowel_i},
        {0.28, 450, 650, 0.06, vowel_o, vowel_a}, {0.17, 750, 950, 0.04, vowel_a, vowel_i},
    };
    const cry& v = voices[n];
    std::vector<float> s = silence(2 * v.length + 0.1);
    add_voice(s, 0.01, v.length, v.pitch0, v.pitch1, v.vibrato, v.from, v.to, 1.0f);
    add_voice(s, v.length + 0.05, v.length * 0.8, v.pitch1, v.pitch0 * 1.1, v.vibrato, v.to, v.from,
              0.8f);
    save_effect(path, s);
}

// Death cries: falling wails, every one with its own length, pitch and vowel.
void make_death_cry(const std::string& path, int n)
{
    static const cry cries[8] = {
        {0.70, 900, 300, 0.04, vowel_a, vowel_o}, {0.55, 1100, 450, 0.06, vowel_e, vowel_u},
        {0.90, 700, 200, 0.03, vowel_o, vowel_u}, {0.45, 1300, 600, 0.08, vowel_i, vowel_a},
        {0.80, 600, 250, 0.05, vowel_a, vowel_u}, {0.60, 1000, 350, 0.10, vowel_e, vowel_o},
        {1.00, 800, 220, 0.02, vowel_i, vowel_o}, {0.50, 1200, 500, 0.07, vowel_a, vowel_e},
    };
    const cry& c = cries[n];
    std::vector<float> s = silence(c.length + 0.05);
    add_voice(s, 0.0, c.length, c.pitch0, c.pitch1, c.vibrato, c.from, c.to, 1.0f);
    save_effect(path, s);
}

// The title music: a bright, bouncy loop of about half a minute.
void make_theme(const std::string& path)
{
    music_piece theme;
    theme.seed = 666;
    theme.tempo_bpm = 128;
    theme.root_note = 57;
    theme.bars = 16;  // 30 s
    theme.swing = 0.3;
    theme.melody = inst_square;
    theme.bass = inst_triangle;
    theme.chords = inst_organ;
    theme.drums = drums_disco;
    save_wav16(path, synth_music(theme, 44100), 44100, 2);
}

}  // namespace

void generate_furball_frame_assets(const std::string& dir)
{
    make_title(dir + "/start.tga");
    make_finish(dir + "/finish.tga");
    make_numbers(dir + "/nums.tga");
    make_theme(dir + "/theme.wav");
    make_youknow(dir + "/youknow.wav");
    make_shot(dir + "/shoot.wav");
    make_slash(dir + "/slash.wav");
    make_whistle(dir + "/whistle.wav");
    for (int n = 0; n < 8; n++) {
        make_chatter(dir + "/fur" + std::to_string(n + 1) + ".wav", n);
        make_death_cry(dir + "/die" + std::to_string(n + 1) + ".wav", n);
    }
}
