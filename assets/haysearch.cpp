// The haysearch game's pictures. The game draws only texels whose alpha is
// exactly 255, so every texel is either fully opaque or fully transparent,
// and the pictures have power-of-two sides so no resampling blurs the edges.
// The intro and outro pictures are shown tinted yellow (without their blue
// component), so their colours are chosen to survive that.
#include <cmath>
#include <cstdint>

#include "art.h"
#include "generators.h"
#include "music.h"

constexpr rgba clear = {0, 0, 0, 0};

// Small deterministic noise for the wood grain and the cloud shading.
static uint32_t noise_state;

static int noise(int range)
{
    noise_state ^= noise_state << 13;
    noise_state ^= noise_state >> 17;
    noise_state ^= noise_state << 5;
    return int(noise_state % uint32_t(range));
}

static uint8_t clamp_byte(int v)
{
    return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

static rgba shade(rgba c, int delta)
{
    return {clamp_byte(c.r + delta), clamp_byte(c.g + delta), clamp_byte(c.b + delta), c.a};
}

// Text in Allegro's 8x8 font with each font pixel a bw x bh block and an
// outline of the given width, centred on cx.
static void block_text(image& im, int cx, int y, int bw, int bh, int outline, rgba c,
                       rgba edge, const std::string& text)
{
    image glyphs(text_width(text, 1), 8, clear);
    draw_text(glyphs, 0, 0, 1, {255, 255, 255, 255}, text);
    int x0 = cx - glyphs.w * bw / 2;
    for (int pass = 0; pass < 2; pass++) {
        int grow = pass == 0 ? outline : 0;
        for (int gy = 0; gy < glyphs.h; gy++)
            for (int gx = 0; gx < glyphs.w; gx++) {
                if (!glyphs.at(gx, gy).a) continue;
                int x = x0 + gx * bw, top = y + gy * bh;
                fill_rect(im, x - grow, top - grow, x + bw - 1 + grow, top + bh - 1 + grow,
                          pass == 0 ? edge : shade(c, -gy * 6));
            }
    }
}

// Grain along a vertical or horizontal board: streaks and a few knots.
static rgba wood(int along, int across, int board_seed)
{
    const rgba base = {150, 98, 52, 255};
    double streak = sin(across * 0.9 + board_seed) * 10 + sin(along * 0.05 + across) * 6;
    return shade(base, int(streak) + noise(12) - 6);
}

// Pickets with pointed tops on two rails; the gaps between them are clear.
static image fence_picture()
{
    const int w = 256, h = 64, pitch = 32, picket = 18;
    image im(w, h, clear);
    noise_state = 0x5eed0001u;
    for (int rail_top : {16, 42})
        for (int y = rail_top; y < rail_top + 9; y++)
            for (int x = 0; x < w; x++)
                im.at(x, y) = shade(wood(x, y - rail_top, 3), y == rail_top + 8 ? -45 : 0);
    for (int p = 0; p < w / pitch; p++) {
        int left = p * pitch + (pitch - picket) / 2;
        for (int x = left; x < left + picket; x++) {
            int from_centre = std::abs(2 * (x - left) - (picket - 1));
            int top = 2 + from_centre / 2;  // the point
            for (int y = top; y < h; y++) {
                int edge = (x == left || x == left + picket - 1 || y == top) ? -50 : 0;
                im.at(x, y) = shade(wood(y, x - left, p * 7), edge);
            }
        }
        for (int rail_top : {16, 42}) {  // nails
            fill_rect(im, left + 4, rail_top + 3, left + 5, rail_top + 4, {60, 55, 50, 255});
            fill_rect(im, left + picket - 6, rail_top + 3, left + picket - 5, rail_top + 4,
                      {60, 55, 50, 255});
        }
    }
    return im;
}

// A puffy cloud of overlapping round lobes, white above and grey beneath.
static image cloud_picture()
{
    const int w = 256, h = 128;
    struct lobe {
        int x, y, r;
    };
    const lobe lobes[] = {{58, 80, 28},  {96, 62, 38},  {142, 50, 42}, {186, 64, 34},
                          {214, 86, 22}, {120, 88, 30}, {170, 90, 28}, {80, 94, 20}};
    image im(w, h, clear);
    noise_state = 0x5eed0002u;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            double light = -1;
            for (const lobe& l : lobes) {
                double dx = x - l.x, dy = y - l.y, d = sqrt(dx * dx + dy * dy);
                if (d > l.r) continue;
                // Brighter towards each lobe's upper left, as if lit from above.
                double lit = 1 - (d / l.r) * 0.35 - (dy + dx * 0.3) / l.r * 0.2;
                if (lit > light) light = lit;
            }
            if (y > 104) light = -1;  // flat underside
            if (light < 0) continue;
            int v = int(175 + 80 * light) - (y > 90 ? (y - 90) * 2 : 0) + noise(5);
            rgba c = {clamp_byte(v), clamp_byte(v), clamp_byte(v + 8), 255};
            im.at(x, y) = c;
        }
    return im;
}

// The title and the prompt over a clear background; the scene shows through.
static image intro_picture()
{
    image im(512, 512, clear);
    const rgba straw = {255, 214, 70, 255}, dark = {40, 24, 8, 255}, cream = {255, 245, 200, 255};
    block_text(im, 256, 40, 6, 8, 3, straw, dark, "HAYSEARCH");
    block_text(im, 256, 120, 3, 4, 2, cream, dark, "FIND THE BLUE STRAW");
    block_text(im, 256, 162, 3, 4, 2, cream, dark, "IN THE HAYSTACK");
    block_text(im, 256, 440, 4, 5, 2, straw, dark, "PRESS SPACE");
    return im;
}

// A red ribbon with swallowtail ends and the winning words.
static image outro_picture()
{
    const int w = 512, h = 128, notch = 28;
    image im(w, h, clear);
    const rgba ribbon = {205, 40, 28, 255}, border = {110, 18, 10, 255};
    for (int y = 12; y < h - 12; y++) {
        int depth = notch - std::abs(2 * y - h) * notch / (h - 24);  // V cut into each end
        for (int x = 8 + depth; x < w - 8 - depth; x++) {
            bool rim = y < 18 || y >= h - 18 || x < 14 + depth || x >= w - 14 - depth;
            im.at(x, y) = rim ? border : shade(ribbon, (y - 40) / 4);
        }
    }
    block_text(im, w / 2, 40, 4, 6, 3, {255, 255, 220, 255}, border, "YOU FOUND IT");
    return im;
}

// Three loops: a calm intro without drums, a lively theme for the search
// and a short triumphant outro.
static void save_music(const std::string& dir)
{
    music_piece intro;
    intro.seed = 31;
    intro.tempo_bpm = 84;
    intro.root_note = 53;
    intro.bars = 12;  // about 34 s
    intro.melody = inst_triangle;
    intro.bass = inst_sine;
    intro.chords = inst_sine;
    intro.drums = drums_none;

    music_piece theme;
    theme.seed = 47;
    theme.tempo_bpm = 132;
    theme.root_note = 57;
    theme.bars = 20;  // about 36 s
    theme.swing = 0.5;
    theme.melody = inst_square;
    theme.bass = inst_saw;
    theme.chords = inst_organ;
    theme.drums = drums_rock;

    music_piece outro;
    outro.seed = 71;
    outro.tempo_bpm = 144;
    outro.root_note = 60;
    outro.bars = 12;  // 20 s
    outro.melody = inst_saw;
    outro.bass = inst_triangle;
    outro.chords = inst_organ;
    outro.drums = drums_disco;

    const int rate = 44100;
    save_mp3(dir + "/intro.mp3", synth_music(intro, rate), rate);
    save_mp3(dir + "/theme.mp3", synth_music(theme, rate), rate);
    save_mp3(dir + "/outro.mp3", synth_music(outro, rate), rate);
}

void generate_haysearch_assets(const std::string& dir)
{
    save_music(dir);
    save_tga32(dir + "/fencea.tga", fence_picture());
    save_tga32(dir + "/clouda.tga", cloud_picture());
    save_tga32(dir + "/introa.tga", intro_picture());
    save_tga32(dir + "/outroa.tga", outro_picture());
}
