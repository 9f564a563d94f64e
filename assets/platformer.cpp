// The platform game's pictures, font, samples and music. Sheet cells are 16
// by 16 pixels; magenta pixels are transparent where the game masks.
#include <allegro.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "art.h"
#include "generators.h"
#include "music.h"

// Each draw function below fills one cell from its top-left corner ox, oy, and the sheets are laid
// out in multiples of this.
static const int cell = 16;

// Small deterministic noise for textures and sounds.
static uint32_t noise_state = 1;

// xorshift32 on file-wide state, so each call changes what every later texture and sound gets;
// range must be positive.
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

// Alpha is always set to 255, whatever c had.
static rgba shade(rgba c, int d)
{
    return {clamp_byte(c.r + d), clamp_byte(c.g + d), clamp_byte(c.b + d), 255};
}

// --- tile sheet: 4 by 4 cells ---

static void draw_wall(image& im, int ox, int oy)
{
    // Mortar first, then four rows of 7 by 3 bricks on an 8-pixel pitch, odd rows shifted by 4.
    // Starting at b = -1 lets shifted rows begin with part of a brick, and the x test clips to the
    // cell: in row 1 the brick at b = -1 spans ox - 3 to ox + 3 and keeps ox to ox + 3. Noise is
    // drawn only for kept pixels, varying each by -12 to 11.
    const rgba brick = {150, 96, 64, 255}, mortar = {78, 52, 40, 255};
    fill_rect(im, ox, oy, ox + cell - 1, oy + cell - 1, mortar);
    for (int row = 0; row < 4; row++) {
        int shift = row % 2 ? 4 : 0;
        for (int b = -1; b < 2; b++) {
            int x0 = ox + b * 8 + shift + 1, y0 = oy + row * 4 + 1;
            for (int y = y0; y < y0 + 3; y++)
                for (int x = x0; x < x0 + 7; x++)
                    if (x >= ox && x < ox + cell) put(im, x, y, shade(brick, noise(24) - 12));
        }
    }
}

static void draw_gate(image& im, int ox, int oy)
{
    const rgba iron = {96, 104, 128, 255}, light = {160, 170, 200, 255};
    // Four 2-pixel bars at x 1, 5, 9 and 13, each with a lit left column; the gaps keep the
    // sheet's background.
    for (int b = 0; b < 4; b++) {
        int x = ox + 1 + b * 4;
        fill_rect(im, x, oy, x + 1, oy + cell - 1, iron);
        fill_rect(im, x, oy, x, oy + cell - 1, light);
    }
    fill_rect(im, ox, oy + 3, ox + cell - 1, oy + 4, iron);
    fill_rect(im, ox, oy + 11, ox + cell - 1, oy + 12, iron);
}

static void draw_spikes(image& im, int ox, int oy)
{
    const rgba steel = {210, 214, 224, 255}, dark = {90, 92, 104, 255};
    // Three spikes centred at 3, 8 and 13; the half-width y / 3 grows 0, 1, 2 every three rows,
    // giving a 5-pixel base, and each row's rightmost pixel is dark.
    for (int s = 0; s < 3; s++)
        for (int y = 0; y < 9; y++) {
            int half = y / 3, cx = ox + 3 + s * 5;
            fill_rect(im, cx - half, oy + 5 + y, cx + half, oy + 5 + y, steel);
            put(im, cx + half, oy + 5 + y, dark);
        }
    fill_rect(im, ox, oy + 14, ox + cell - 1, oy + 15, dark);
}

static void draw_platform(image& im, int ox, int oy)
{
    const rgba wood = {196, 140, 70, 255}, grain = {120, 80, 40, 255};
    // Only the top five rows are drawn, so the rest of the cell keeps the background.
    fill_rect(im, ox, oy, ox + cell - 1, oy + 4, wood);
    fill_rect(im, ox, oy + 4, ox + cell - 1, oy + 4, grain);
    fill_rect(im, ox, oy, ox + cell - 1, oy, shade(wood, 40));
    put(im, ox + 5, oy + 2, grain);
    put(im, ox + 11, oy + 2, grain);
}

static void draw_button(image& im, int ox, int oy, bool pressed)
{
    const rgba base = {120, 120, 130, 255}, red = {220, 40, 40, 255};
    fill_rect(im, ox + 2, oy + 13, ox + 13, oy + 15, base);
    // Pressed, the cap covers only row 12 instead of rows 8 to 12.
    int top = pressed ? 12 : 8;
    fill_rect(im, ox + 4, oy + top, ox + 11, oy + 12, red);
    fill_rect(im, ox + 5, oy + top, ox + 8, oy + top, shade(red, 60));
}

// Conveyor threads: part 0 left end, 1 middle, 2 right end; the two
// animation frames shift the belt's marks.
static void draw_thread(image& im, int ox, int oy, int part, int frame)
{
    const rgba belt = {60, 60, 70, 255}, mark = {230, 210, 80, 255};
    // End parts are inset by 3 pixels and rounded by a radius-3 circle.
    int x0 = part == 0 ? 3 : 0, x1 = part == 2 ? 12 : 15;
    fill_rect(im, ox + x0, oy + 2, ox + x1, oy + 7, belt);
    if (part == 0) fill_circle(im, ox + 4, oy + 4, 3, belt);
    if (part == 2) fill_circle(im, ox + 11, oy + 4, 3, belt);
    // Marks every 4 pixels start at frame * 2, so the second frame's marks sit halfway between the
    // first's.
    for (int x = x0 + frame * 2; x <= x1; x += 4) {
        put(im, ox + x, oy + 3, mark);
        put(im, ox + x, oy + 6, mark);
    }
}

static void draw_coin(image& im, int ox, int oy, int frame)
{
    const rgba gold = {250, 200, 40, 255}, rim = {180, 120, 20, 255};
    int rx = frame ? 2 : 5;
    // Ellipse test x*x/(rx*rx) + y*y/25 <= 1 multiplied through by 25*rx*rx to stay in integers;
    // frame 1 narrows rx from 5 to 2.
    for (int y = -5; y <= 5; y++)
        for (int x = -rx; x <= rx; x++)
            if (x * x * 25 + y * y * rx * rx <= 25 * rx * rx) {
                // A pixel is rim when one more step outward in x leaves the ellipse, or on the top
                // or bottom row: with rx 5 on row 0, x = 5 gives 36 * 25 = 900 > 625 (rim) and x =
                // 4 gives 625 (gold).
                bool edge = (std::abs(x) + 1) * (std::abs(x) + 1) * 25 + y * y * rx * rx > 25 * rx * rx ||
                            std::abs(y) == 5;
                put(im, ox + 8 + x, oy + 9 + y, edge ? rim : gold);
            }
    put(im, ox + 8 - rx / 2, oy + 6, {255, 250, 200, 255});
}

// Pim is a round creature; his right half, with one eye of its own, is Olo,
// who is drawn from it. Frame 1 has the feet apart.
static void draw_player(image& im, int ox, int oy, int frame)
{
    // Body circle of radius 6 centred in the cell, with a darker column at x 8 between the halves;
    // frame 1 moves each foot one pixel outward.
    const rgba body = {90, 200, 120, 255}, dark = {40, 110, 60, 255}, eye = {255, 255, 255, 255},
               pupil = {20, 20, 30, 255};
    fill_circle(im, ox + 8, oy + 8, 6, body);
    for (int y = 2; y <= 14; y++) put(im, ox + 8, oy + y, shade(body, -20));
    fill_rect(im, ox + 4, oy + 13, ox + 11, oy + 13, dark);
    int spread = frame ? 1 : 0;
    fill_rect(im, ox + 4 - spread, oy + 14, ox + 6 - spread, oy + 15, dark);
    fill_rect(im, ox + 9 + spread, oy + 14, ox + 11 + spread, oy + 15, dark);
    fill_rect(im, ox + 4, oy + 5, ox + 6, oy + 7, eye);
    fill_rect(im, ox + 10, oy + 5, ox + 12, oy + 7, eye);
    put(im, ox + 5, oy + 6, pupil);
    put(im, ox + 11, oy + 6, pupil);
    fill_rect(im, ox + 10, oy + 10, ox + 12, oy + 10, dark);  // Olo's grin
    fill_rect(im, ox + 9, oy + 1, ox + 11, oy + 2, {240, 120, 160, 255});  // Olo's tuft
}

static image tiles_sheet()
{
    // Layout by (column, row): row 0 holds wall, gate, spikes and platform; (0, 1) the raised
    // button and (0, 2) the pressed one; columns 1 to 3 of rows 1 and 2 the thread parts for
    // frames 0 and 1; row 3 the two coin frames, then player frame 1 at column 2 and frame 0 at
    // column 3.
    image im(4 * cell, 4 * cell, magenta);
    draw_wall(im, 0, 0);
    draw_gate(im, cell, 0);
    draw_spikes(im, 2 * cell, 0);
    draw_platform(im, 3 * cell, 0);
    draw_button(im, 0, cell, false);
    draw_button(im, 0, 2 * cell, true);
    for (int frame = 0; frame < 2; frame++)
        for (int part = 0; part < 3; part++)
            draw_thread(im, (1 + part) * cell, (1 + frame) * cell, part, frame);
    draw_coin(im, 0, 3 * cell, 0);
    draw_coin(im, cell, 3 * cell, 1);
    draw_player(im, 3 * cell, 3 * cell, 0);
    draw_player(im, 2 * cell, 3 * cell, 1);
    return im;
}

// --- icon sheet: 3 by 3 cells ---

static const rgba icon_ink = {255, 255, 255, 255};

static void icon_plate(image& im, int ox, int oy, rgba c)
{
    // A 14 by 14 plate inside a 1-pixel margin of background, with a lighter top row and a darker
    // bottom row.
    fill_rect(im, ox + 1, oy + 1, ox + 14, oy + 14, c);
    fill_rect(im, ox + 1, oy + 1, ox + 14, oy + 1, shade(c, 50));
    fill_rect(im, ox + 1, oy + 14, ox + 14, oy + 14, shade(c, -50));
}

static void arrow_up(image& im, int cx, int top, int bottom)
{
    // Shaft 2 pixels wide from top + 3 down; head row i spans cx - 1 - i to cx + i, widening by
    // one each side per row, symmetric about the shaft.
    fill_rect(im, cx - 1, top + 3, cx, bottom, icon_ink);
    for (int i = 0; i < 4; i++) fill_rect(im, cx - 1 - i, top + i, cx + i, top + i, icon_ink);
}

static void arrow_side(image& im, int x0, int x1, int cy)
{
    fill_rect(im, std::min(x0, x1), cy, std::max(x0, x1), cy, icon_ink);
    // The head's arms point back towards x0: pointing right, dir is -1 and the arms sit left of
    // x1.
    int dir = x1 > x0 ? -1 : 1;
    for (int i = 1; i < 4; i++) {
        put(im, x1 + dir * i, cy - i, icon_ink);
        put(im, x1 + dir * i, cy + i, icon_ink);
    }
}

static image icons_sheet()
{
    image im(3 * cell, 3 * cell, magenta);
    // (0, 0) jump
    icon_plate(im, 0, 0, {60, 120, 220, 255});
    arrow_up(im, 8, 3, 12);
    // (1, 0) megajump
    icon_plate(im, cell, 0, {150, 60, 220, 255});
    // Two stacked heads mark the bigger jump.
    arrow_up(im, cell + 8, 2, 7);
    arrow_up(im, cell + 8, 7, 12);
    // (2, 0) force push
    icon_plate(im, 2 * cell, 0, {220, 120, 40, 255});
    // A wall at x 11 to 12 with an arrow pushing into it.
    fill_rect(im, 2 * cell + 11, 3, 2 * cell + 12, 12, icon_ink);
    arrow_side(im, 2 * cell + 3, 2 * cell + 9, 7);
    // (0, 1) thread turn
    icon_plate(im, 0, cell, {60, 160, 80, 255});
    // Right along row 5, back left along row 10.
    arrow_side(im, 3, 12, cell + 5);
    arrow_side(im, 12, 3, cell + 10);
    // (1, 1) regeneration
    icon_plate(im, cell, cell, {40, 170, 170, 255});
    // Dots every 6 degrees from 0 to 294 on a radius-5 circle; y is subtracted, so angles run
    // counter-clockwise on screen and the gap falls at the lower right, where the small bar is
    // added.
    for (int a = 0; a < 300; a += 6) {
        double r = a * M_PI / 180;
        put(im, cell + 8 + int(std::lround(5 * std::cos(r))), cell + 8 - int(std::lround(5 * std::sin(r))),
            icon_ink);
    }
    fill_rect(im, cell + 9, cell + 11, cell + 12, cell + 12, icon_ink);
    // (2, 1) teleport
    icon_plate(im, 2 * cell, cell, {200, 60, 160, 255});
    // Three dotted rings of radius 2, 4 and 6, a dot every 10 degrees.
    for (int r = 2; r <= 6; r += 2)
        for (int a = 0; a < 360; a += 10) {
            double t = a * M_PI / 180;
            put(im, 2 * cell + 8 + int(std::lround(r * std::cos(t))),
                cell + 8 + int(std::lround(r * std::sin(t))), icon_ink);
        }
    // (0, 2) spikebash
    icon_plate(im, 0, 2 * cell, {200, 50, 50, 255});
    // A spike whose row y reaches y / 2 to each side, then two dark diagonals cross it out.
    for (int y = 0; y < 7; y++) fill_rect(im, 8 - y / 2, 2 * cell + 5 + y, 8 + y / 2, 2 * cell + 5 + y, icon_ink);
    draw_line(im, 3, 2 * cell + 3, 12, 2 * cell + 12, {20, 20, 20, 255});
    draw_line(im, 12, 2 * cell + 3, 3, 2 * cell + 12, {20, 20, 20, 255});
    // (1, 2) bomb
    icon_plate(im, cell, 2 * cell, {150, 150, 170, 255});
    // Dark ball, a highlight, the fuse and a two-pixel spark.
    fill_circle(im, cell + 7, 2 * cell + 9, 5, {30, 30, 40, 255});
    put(im, cell + 5, 2 * cell + 7, {140, 140, 160, 255});
    draw_line(im, cell + 9, 2 * cell + 4, cell + 12, 2 * cell + 1, {200, 160, 100, 255});
    put(im, cell + 13, 2 * cell + 1, {255, 220, 60, 255});
    put(im, cell + 13, 2 * cell + 0, {255, 120, 40, 255});
    // The bottom-right pixel is the colour of the cut-scene texts.
    put(im, 3 * cell - 1, 3 * cell - 1, {255, 240, 170, 255});
    return im;
}

// --- pictures ---

static image vertical_gradient(int w, int h, rgba top, rgba bottom)
{
    image im(w, h, top);
    for (int y = 0; y < h; y++) {
        // Integer interpolation over h - 1, so the first row is exactly top and the last exactly
        // bottom; h must exceed 1. Red from 24 to 48 over 200 rows gives row 100 the value 24 +
        // 2400 / 199 = 36.
        rgba c = {uint8_t(top.r + (bottom.r - top.r) * y / (h - 1)),
                  uint8_t(top.g + (bottom.g - top.g) * y / (h - 1)),
                  uint8_t(top.b + (bottom.b - top.b) * y / (h - 1)), 255};
        fill_rect(im, 0, y, w - 1, y, c);
    }
    return im;
}

static image playfield_background()
{
    image im = vertical_gradient(200, 200, {24, 30, 64, 255}, {48, 40, 88, 255});
    // 120 light dots at positions taken from the shared noise.
    for (int i = 0; i < 120; i++) put(im, noise(200), noise(200), {120, 120, 170, 255});
    // Every 20th row brightened by 10 for faint horizontal lines.
    for (int y = 0; y < 200; y += 20)
        for (int x = 0; x < 200; x++) put(im, x, y, shade(im.at(x, y), 10));
    return im;
}

static image panel_background()
{
    image im(320, 240, {34, 26, 52, 255});
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 320; x++)
            if ((x + y) % 16 < 6) im.at(x, y) = {46, 34, 70, 255};
    return im;
}

static void draw_hills(image& im, int base, rgba c, int amplitude, double freq, double phase)
{
    for (int x = 0; x < im.w; x++) {
        // Hill tops lie between base - amplitude and base; each column is filled to the bottom, so
        // a later call covers an earlier one.
        int top = base - int(amplitude * (0.5 + 0.5 * std::sin(x * freq + phase)));
        fill_rect(im, x, top, x, im.h - 1, c);
    }
}

static image intro_picture()
{
    image im = vertical_gradient(200, 200, {90, 150, 250, 255}, {210, 230, 255, 255});
    fill_circle(im, 160, 40, 14, {255, 230, 120, 255});
    draw_hills(im, 150, {70, 150, 90, 255}, 30, 0.045, 0.3);
    draw_hills(im, 175, {50, 120, 60, 255}, 18, 0.07, 2.0);
    for (int i = 0; i < 3; i++) {
        // Three clouds of two circles each, alternate ones 15 pixels lower.
        int cx = 30 + i * 55, cy = 30 + (i % 2) * 15;
        fill_circle(im, cx, cy, 8, {250, 250, 255, 255});
        fill_circle(im, cx + 9, cy + 2, 6, {250, 250, 255, 255});
    }
    int w = text_width("PIMOLO", 3);
    // The dark copy 2 pixels right and down is drawn first, so it shows as a shadow under the
    // yellow title.
    draw_text(im, (200 - w) / 2 + 2, 72, 3, {40, 40, 90, 255}, "PIMOLO");
    draw_text(im, (200 - w) / 2, 70, 3, {255, 210, 60, 255}, "PIMOLO");
    return im;
}

static image ground_strip()
{
    image im(200, 20, {110, 74, 44, 255});
    fill_rect(im, 0, 0, 199, 3, {60, 170, 70, 255});
    // Specks below the 4-row grass band, rows 4 to 19.
    for (int i = 0; i < 150; i++) put(im, noise(200), 4 + noise(16), {90, 60, 36, 255});
    return im;
}

static image title_picture()
{
    image im = vertical_gradient(320, 240, {30, 20, 70, 255}, {90, 40, 120, 255});
    int w = text_width("PIMOLO", 5);
    draw_text(im, (320 - w) / 2, 80, 5, {255, 210, 60, 255}, "PIMOLO");
    w = text_width("PIM AND OLO", 2);
    draw_text(im, (320 - w) / 2, 140, 2, {220, 220, 240, 255}, "PIM AND OLO");
    return im;
}

static image peanut_picture()
{
    image im(150, 50, magenta);
    const rgba shell = {214, 170, 110, 255}, line = {150, 110, 60, 255};
    fill_circle(im, 40, 25, 18, shell);
    fill_circle(im, 75, 25, 15, shell);
    fill_circle(im, 108, 25, 18, shell);
    for (int x = 26; x <= 122; x += 6)
        for (int y = 12; y <= 38; y += 6)
            if (im.at(x, y).r == shell.r) put(im, x, y, line);
    return im;
}

// --- font: Allegro's bitmap-font layout, 8-bit: border colour 255 around
// each glyph box, background 0, glyph pixels 1, characters 32 to 126 ---

static void save_font(const std::string& path)
{
    // 16 columns by 6 rows of 7 by 8 boxes give 96 slots for the 95 characters; each box has a
    // 1-pixel border, so the sheet is 129 by 55.
    const int gw = 7, gh = 8, per_row = 16, rows = 6;
    BITMAP* glyph = create_bitmap_ex(8, 8, 8);
    BITMAP* sheet = create_bitmap_ex(8, per_row * (gw + 1) + 1, rows * (gh + 1) + 1);
    clear_to_color(sheet, 255);
    for (int c = 32; c < 127; c++) {
        // Example: 'A' (65) is i = 33, column 1, row 2, so its box starts at x 9, y 19.
        int i = c - 32, x0 = (i % per_row) * (gw + 1) + 1, y0 = (i / per_row) * (gh + 1) + 1;
        clear_to_color(glyph, 0);
        char text[2] = {char(c), 0};
        // Colour 1 on a transparent background, so the set glyph pixels are exactly the nonzero
        // ones.
        textout_ex(glyph, font, text, 0, 0, 1, -1);
        // Narrower than the built-in font: its eighth column is the spacing.
        for (int y = 0; y < gh; y++)
            for (int x = 0; x < gw; x++) putpixel(sheet, x0 + x, y0 + y, getpixel(glyph, x, y) ? 1 : 0);
    }
    PALETTE pal;
    // Allegro palette components run 0 to 63: index 1 (glyphs) is white, index 255 (borders)
    // yellow, the rest black.
    for (int i = 0; i < 256; i++) pal[i].r = pal[i].g = pal[i].b = 0;
    pal[1].r = pal[1].g = pal[1].b = 63;
    pal[255].r = pal[255].g = 63;
    // save_bmp returns nonzero on failure, and the generator then stops.
    if (save_bmp(path.c_str(), sheet, pal) != 0) {
        fprintf(stderr, "asset generator: cannot write %s\n", path.c_str());
        exit(1);
    }
    destroy_bitmap(sheet);
    destroy_bitmap(glyph);
}

// --- samples, 22050 Hz mono ---

static const int sample_rate = 22050;

// A tone sweeping from f0 to f1 Hz over seconds, square when square is set,
// with a linear fade; noise mixes in that share of white noise.
static std::vector<int16_t> sweep(double f0, double f1, double seconds, bool square, double noise_share,
                                  double volume)
{
    // Frequency moves linearly with t, and the phase is accumulated so the sweep stays continuous;
    // the fade factor 1 - t is 1/n on the last sample.
    int n = int(seconds * sample_rate);
    std::vector<int16_t> out(n);
    double phase = 0;
    for (int i = 0; i < n; i++) {
        double t = double(i) / n;
        phase += (f0 + (f1 - f0) * t) / sample_rate;
        double tone = square ? (std::fmod(phase, 1.0) < 0.5 ? 1.0 : -1.0) : std::sin(2 * M_PI * phase);
        // noise(2001) gives 0 to 2000, mapped onto -1 to 1 in steps of 0.001; it is drawn every
        // sample even when noise_share is 0, so each sample shifts the noise of all later ones.
        double white = noise(2001) / 1000.0 - 1.0;
        double v = ((1 - noise_share) * tone + noise_share * white) * (1 - t) * volume;
        // Every volume here is below 1, so v stays within -1 to 1 and the product fits int16.
        out[i] = int16_t(std::lround(v * 32767));
    }
    return out;
}

static std::vector<int16_t> joined(std::initializer_list<std::vector<int16_t>> parts)
{
    std::vector<int16_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

static void save_samples(const std::string& dir)
{
    struct named {
        const char* file;
        std::vector<int16_t> pcm;
    };
    // Elements are built in order, which fixes how the noise stream is shared among them.
    const named samples[] = {
        {"step.wav", sweep(180, 120, 0.05, false, 0.6, 0.5)},
        {"jump.wav", sweep(300, 900, 0.18, true, 0.0, 0.35)},
        {"bonk.wav", sweep(160, 60, 0.15, false, 0.2, 0.7)},
        {"coin.wav", joined({sweep(988, 988, 0.06, true, 0, 0.3), sweep(1319, 1319, 0.2, true, 0, 0.3)})},
        {"button.wav", joined({sweep(600, 600, 0.03, true, 0.3, 0.4), sweep(440, 660, 0.15, false, 0, 0.5)})},
        {"spiked.wav", sweep(700, 90, 0.4, true, 0.4, 0.45)},
        {"upgrade.wav", joined({sweep(523, 523, 0.08, true, 0, 0.3), sweep(659, 659, 0.08, true, 0, 0.3),
                                sweep(784, 784, 0.08, true, 0, 0.3), sweep(1047, 1047, 0.25, true, 0, 0.3)})},
        {"explosion.wav", sweep(90, 30, 0.8, false, 0.85, 0.9)},
        {"door.wav", joined({sweep(70, 50, 0.25, false, 0.3, 0.9), sweep(55, 40, 0.5, false, 0.5, 0.6)})},
    };
    // Mono, 16-bit, at 22050 Hz.
    for (const named& s : samples) save_wav16(dir + "/" + s.file, s.pcm, sample_rate, 1);
}

// --- music ---

static void save_music(const std::string& dir)
{
    // Fields not set keep the music_piece defaults: triangle bass, organ chords, major key,
    // straight eighths. Each piece has its own seed, so none depends on noise_state.
    music_piece intro;
    intro.seed = 401;
    intro.tempo_bpm = 100;
    intro.root_note = 57;
    intro.bars = 10;  // 24 s
    intro.melody = inst_triangle;
    intro.chords = inst_organ;
    intro.drums = drums_halftime;

    music_piece bgm;
    bgm.seed = 402;
    bgm.tempo_bpm = 140;
    bgm.root_note = 60;
    bgm.bars = 16;  // about 27 s
    bgm.melody = inst_square;
    bgm.bass = inst_saw;
    bgm.drums = drums_rock;

    music_piece cutscene;
    cutscene.seed = 403;
    cutscene.tempo_bpm = 84;
    cutscene.root_note = 55;
    cutscene.minor = true;
    cutscene.bars = 8;  // about 23 s
    cutscene.swing = 0.5;
    cutscene.melody = inst_sine;
    cutscene.chords = inst_sine;
    cutscene.drums = drums_none;

    music_piece outro;
    outro.seed = 404;
    outro.tempo_bpm = 120;
    outro.root_note = 62;
    outro.bars = 12;  // 24 s
    outro.melody = inst_organ;
    outro.drums = drums_disco;

    const int rate = 44100;
    save_mp3(dir + "/intro.mp3", synth_music(intro, rate), rate);
    save_mp3(dir + "/bgm.mp3", synth_music(bgm, rate), rate);
    save_mp3(dir + "/cutscene.mp3", synth_music(cutscene, rate), rate);
    save_mp3(dir + "/outro.mp3", synth_music(outro, rate), rate);
}

void generate_platformer_assets(const std::string& dir)
{
    // Reseeded so every run writes the same textures and samples; everything from the wall bricks
    // to the last sample draws from this one stream, so the order of the calls below is part of
    // the output.
    noise_state = 0x5eed1234;
    save_bmp24(dir + "/tiles.bmp", tiles_sheet());
    save_bmp24(dir + "/icons.bmp", icons_sheet());
    save_bmp24(dir + "/bg.bmp", playfield_background());
    save_bmp24(dir + "/hudbg.bmp", panel_background());
    save_bmp24(dir + "/intro.bmp", intro_picture());
    save_bmp24(dir + "/ground.bmp", ground_strip());
    save_bmp24(dir + "/title.bmp", title_picture());
    save_bmp24(dir + "/peanut.bmp", peanut_picture());
    save_font(dir + "/font.bmp");
    save_samples(dir);
    save_music(dir);
}
