// The furball world's silhouettes and maps. Silhouettes are magenta where
// empty; the game builds point clouds from them at one model unit a pixel.
// A lathe profile is read from the middle column rightwards, so those are
// drawn as full symmetric outlines whose right half is the profile.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "art.h"
#include "generators.h"

namespace {

// The generator's own small random sequence, so the files never change.
struct world_random {
    uint32_t state;
};

uint32_t next(world_random& r)
{
    r.state = r.state * 1664525u + 1013904223u;
    uint32_t x = r.state;
    x ^= x >> 15;
    x *= 0x2c1b3c6du;
    x ^= x >> 12;
    return x;
}

int below(world_random& r, int n)
{
    return int(next(r) % uint32_t(n));
}

double unit(world_random& r)
{
    return (next(r) >> 8) / 16777216.0;
}

uint8_t clamp_channel(int v)
{
    return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

// The colour with every channel moved by the same random amount in
// [-spread, spread], so textures vary in brightness but keep their hue.
rgba vary(world_random& r, rgba c, int spread)
{
    int d = below(r, 2 * spread + 1) - spread;
    return {clamp_channel(c.r + d), clamp_channel(c.g + d), clamp_channel(c.b + d), 255};
}

bool is_empty(rgba c)
{
    return c.r == magenta.r && c.g == magenta.g && c.b == magenta.b;
}

image silhouette(int w, int h)
{
    return image(w, h, magenta);
}

// Silhouettes are drawn with y counted upwards from the bottom row.
void put_up(image& im, int x, int y_up, rgba c)
{
    put(im, x, im.h - 1 - y_up, c);
}

void fill_up(image& im, int x0, int y0, int x1, int y1, world_random& r, rgba c, int spread)
{
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++) put_up(im, x, y, vary(r, c, spread));
}

void save(const std::string& dir, const char* name, const image& im)
{
    save_bmp24(dir + "/" + name, im);
}

const rgba bark = {105, 70, 40, 255};
const rgba leaves = {50, 135, 45, 255};
const rgba needles = {25, 85, 45, 255};
const rgba frond = {70, 150, 50, 255};
const rgba cactus_green = {65, 140, 65, 255};
const rgba wood = {140, 105, 65, 255};
const rgba daub = {195, 160, 105, 255};
const rgba thatch = {175, 140, 60, 255};
const rgba door_dark = {25, 15, 10, 255};
const rgba whitewash = {235, 230, 215, 255};
const rgba roof_tiles = {150, 60, 45, 255};
const rgba slate = {80, 85, 100, 255};
const rgba glass = {60, 75, 120, 255};
const rgba brick = {150, 55, 40, 255};
const rgba mortar = {190, 170, 150, 255};

// A round crown over a trunk; used as front and side view, with a disc as
// the top view, so the crown comes out as a rounded ball of leaves.
void tall_tree_views(const std::string& dir, world_random& r)
{
    const int w = 16, h = 30;
    image im = silhouette(w, h);
    fill_up(im, 6, 0, 9, 11, r, bark, 12);
    const double cx = 7.5, cy = 19.0, rx = 7.9, ry = 10.6;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            double dx = (x - cx) / rx, dy = (y - cy) / ry;
            if (dx * dx + dy * dy > 1) continue;
            // Lighter where the sun falls (upper left), mottled everywhere.
            rgba c = vary(r, leaves, 22);
            if (dx + dy * 0.8 < -0.5 && below(r, 3) == 0) c = {95, 175, 60, 255};
            put_up(im, x, y, c);
        }
    save(dir, "tall_tree.bmp", im);
    image top = silhouette(w, w);
    for (int z = 0; z < w; z++)
        for (int x = 0; x < w; x++) {
            double dx = x - 7.5, dz = z - 7.5;
            if (dx * dx + dz * dz <= 7.9 * 7.9) put(top, x, z, leaves);
        }
    save(dir, "tall_tree_top.bmp", top);
}

// Three stacked cones of needles on a short trunk (lathe profile).
void pine_profile(const std::string& dir, world_random& r)
{
    const int w = 17, h = 34, axis = 8;
    image im = silhouette(w, h);
    fill_up(im, axis - 1, 0, axis + 1, 6, r, bark, 10);
    const int tiers[3][3] = {{4, 17, 8}, {13, 26, 6}, {21, 33, 4}};  // bottom, top, radius
    for (const auto& t : tiers)
        for (int y = t[0]; y <= t[1]; y++) {
            int radius = int(std::lround(t[2] * double(t[1] - y) / (t[1] - t[0])));
            for (int x = axis - radius; x <= axis + radius; x++) put_up(im, x, y, vary(r, needles, 15));
        }
    save(dir, "pine.bmp", im);
}

// A slender ringed trunk under a drooping umbrella of fronds (lathe).
void palm_profile(const std::string& dir, world_random& r)
{
    const int w = 25, h = 34, axis = 12;
    image im = silhouette(w, h);
    for (int y = 0; y <= 28; y++) {
        rgba c = y % 3 == 0 ? rgba{115, 85, 50, 255} : rgba{145, 110, 65, 255};
        put_up(im, axis, y, vary(r, c, 8));
        put_up(im, axis + 1, y, vary(r, c, 8));
        put_up(im, axis - 1, y, vary(r, c, 8));
    }
    for (int d = 0; d <= 12; d++) {
        int top = 31 - d * d / 12;
        int thick = d < 9 ? 2 : 1 + d % 2;  // ragged frond tips
        for (int y = top - thick; y <= top; y++) {
            put_up(im, axis + d, y, vary(r, frond, 20));
            put_up(im, axis - d, y, vary(r, frond, 20));
        }
    }
    fill_up(im, axis - 2, 27, axis + 2, 28, r, {110, 70, 30, 255}, 10);  // coconuts
    save(dir, "palm.bmp", im);
}

// A saguaro: trunk with two arms in the front view; the side view shows the
// trunk only, so the arms get the trunk's depth.
void cactus_views(const std::string& dir, world_random& r)
{
    const int w = 15, h = 26;
    image front = silhouette(w, h), side = silhouette(w, h);
    auto ribbed = [&](image& im, int x0, int y0, int x1, int y1) {
        for (int y = y0; y <= y1; y++)
            for (int x = x0; x <= x1; x++) {
                rgba c = (x % 2) ? rgba{45, 110, 50, 255} : cactus_green;
                if (below(r, 14) == 0) c = {210, 220, 160, 255};  // spines
                put_up(im, x, y, vary(r, c, 8));
            }
    };
    ribbed(front, 6, 0, 9, 22);
    ribbed(front, 7, 23, 8, 24);
    ribbed(front, 2, 9, 5, 10);  // left arm
    ribbed(front, 2, 11, 3, 17);
    ribbed(front, 10, 12, 12, 13);  // right arm
    ribbed(front, 11, 14, 12, 20);
    ribbed(side, 6, 0, 9, 22);
    ribbed(side, 7, 23, 8, 24);
    save(dir, "cactus_front.bmp", front);
    save(dir, "cactus_side.bmp", side);
}

// A forked stick stuck in the ground.
void stick_views(const std::string& dir, world_random& r)
{
    image front = silhouette(5, 10), side = silhouette(5, 10);
    fill_up(front, 2, 0, 2, 9, r, wood, 10);
    put_up(front, 3, 6, wood);
    put_up(front, 4, 7, wood);
    put_up(front, 4, 8, wood);
    fill_up(side, 2, 0, 2, 9, r, wood, 10);
    save(dir, "stick_front.bmp", front);
    save(dir, "stick_side.bmp", side);
}

// Daub walls under a thatched gable roof, a dark door in front and a window
// in each side wall.
void hut_views(const std::string& dir, world_random& r)
{
    const int wf = 18, ws = 16, h = 16;
    image front = silhouette(wf, h), side = silhouette(ws, h);
    fill_up(front, 1, 0, 16, 8, r, daub, 12);
    fill_up(front, 7, 0, 10, 5, r, door_dark, 4);
    for (int y = 9; y < h; y++) {
        int half = int(9 - (y - 9) * 1.3);
        for (int x = 9 - half; x < 9 + half; x++)
            put_up(front, x, y, vary(r, y % 2 ? thatch : rgba{150, 115, 45, 255}, 10));
    }
    fill_up(side, 1, 0, 14, 8, r, daub, 12);
    fill_up(side, 6, 4, 8, 6, r, door_dark, 4);
    for (int y = 9; y <= 14; y++)
        for (int x = 0; x < ws; x++)
            put_up(side, x, y, vary(r, y % 2 ? thatch : rgba{150, 115, 45, 255}, 10));
    save(dir, "hut_front.bmp", front);
    save(dir, "hut_side.bmp", side);
}

// A whitewashed church: nave with a tiled gable roof, and at its front end a
// tower with a bell opening under a slate spire.
void church_views(const std::string& dir, world_random& r)
{
    const int wf = 16, ws = 26, h = 30;
    image front = silhouette(wf, h), side = silhouette(ws, h);
    // Front view: gable end with the door, the tower rising above the roof.
    fill_up(front, 2, 0, 13, 11, r, whitewash, 6);
    fill_up(front, 6, 0, 9, 5, r, door_dark, 4);
    fill_up(front, 7, 6, 8, 6, r, door_dark, 4);
    for (int y = 12; y <= 16; y++) {
        int half = 7 - (y - 12) * 3 / 2;
        for (int x = 8 - half; x < 8 + half; x++) put_up(front, x, y, vary(r, roof_tiles, 10));
    }
    fill_up(front, 6, 12, 9, 22, r, whitewash, 6);
    fill_up(front, 7, 19, 8, 21, r, door_dark, 4);
    for (int y = 23; y <= 28; y++) {
        int half = 2 - (y - 23) / 3;
        for (int x = 8 - half; x < 8 + half; x++) put_up(front, x, y, vary(r, slate, 8));
    }
    put_up(front, 7, 29, {220, 190, 60, 255});
    // Side view: the long nave with tall windows, tower and spire at the front.
    fill_up(side, 0, 0, 25, 11, r, whitewash, 6);
    for (int wx : {9, 13, 17, 21}) fill_up(side, wx, 4, wx + 1, 9, r, glass, 6);
    fill_up(side, 6, 12, 25, 16, r, roof_tiles, 10);
    fill_up(side, 0, 12, 5, 22, r, whitewash, 6);
    fill_up(side, 2, 19, 3, 21, r, door_dark, 4);
    for (int y = 23; y <= 28; y++) {
        int half = 3 - (y - 23) / 2;
        for (int x = 3 - half; x < 3 + half; x++) put_up(side, x, y, vary(r, slate, 8));
    }
    put_up(side, 2, 29, {220, 190, 60, 255});
    save(dir, "church_front.bmp", front);
    save(dir, "church_side.bmp", side);
}

void brick_wall(image& im, int x0, int x1, int y1, world_random& r)
{
    for (int y = 0; y <= y1; y++)
        for (int x = x0; x <= x1; x++) {
            bool joint = y % 3 == 2 || (x + (y / 3) * 2) % 4 == 0;
            put_up(im, x, y, vary(r, joint ? mortar : brick, 10));
        }
}

// Brick walls with windows and a door under a dark roof with a chimney.
void brickhouse_views(const std::string& dir, world_random& r)
{
    const int w = 14, h = 14;
    image front = silhouette(w, h), side = silhouette(w, h);
    const rgba roof = {70, 55, 50, 255}, pane = {150, 180, 210, 255};
    brick_wall(front, 1, 12, 8, r);
    fill_up(front, 6, 0, 7, 4, r, door_dark, 4);
    fill_up(front, 2, 4, 3, 6, r, pane, 6);
    fill_up(front, 10, 4, 11, 6, r, pane, 6);
    for (int y = 9; y <= 13; y++) {
        int half = 7 - (y - 9) * 3 / 2;
        for (int x = 7 - half; x < 7 + half; x++) put_up(front, x, y, vary(r, roof, 8));
    }
    fill_up(front, 10, 11, 10, 13, r, brick, 8);  // chimney
    brick_wall(side, 1, 12, 8, r);
    fill_up(side, 3, 4, 4, 6, r, pane, 6);
    fill_up(side, 9, 4, 10, 6, r, pane, 6);
    fill_up(side, 0, 9, 13, 11, r, roof, 8);
    fill_up(side, 9, 12, 10, 13, r, brick, 8);
    save(dir, "brickhouse_front.bmp", front);
    save(dir, "brickhouse_side.bmp", side);
}

// Bare twigs with a few dry leaves, in two views.
void withered_bush_views(const std::string& dir, world_random& r)
{
    const int w = 12, h = 10;
    const rgba twig = {110, 95, 70, 255}, dry = {125, 120, 60, 255};
    for (const char* name : {"small_bush_left.bmp", "small_bush_front.bmp"}) {
        image im = silhouette(w, h);
        fill_up(im, 5, 0, 6, 2, r, twig, 10);
        for (int b = 0; b < 5; b++) {
            int x = 5 + below(r, 2), y = 2;
            int dx = below(r, 3) - 1;
            if (dx == 0) dx = b % 2 ? 1 : -1;
            for (int step = 0; step < 7 && y < h; step++) {
                put_up(im, x, y, vary(r, below(r, 4) ? twig : dry, 12));
                if (below(r, 2)) x += dx;
                y++;
            }
        }
        save(dir, name, im);
    }
}

// A square pen: posts and two rails along each side. The same picture is
// front and side view; the top view keeps only the border cells.
void fence_views(const std::string& dir, world_random& r)
{
    const int w = 24, h = 8;
    image side = silhouette(w, h);
    const rgba post = {110, 85, 55, 255};
    for (int x = 0; x < w; x++) {
        fill_up(side, x, 2, x, 3, r, wood, 10);
        fill_up(side, x, 5, x, 6, r, wood, 10);
    }
    for (int x : {0, 8, 15, 23}) fill_up(side, x, 0, x, 7, r, post, 8);
    save(dir, "fence_side.bmp", side);
    image top = silhouette(w, w);
    for (int z = 0; z < w; z++)
        for (int x = 0; x < w; x++)
            if (x == 0 || z == 0 || x == w - 1 || z == w - 1) put(top, x, z, wood);
    save(dir, "fence_top.bmp", top);
}

// ---- The maps: 128 by 128, one pixel 2000 / 128 world units. ----

constexpr int map_side = 128;

// Smooth noise in [0, 1): random values on a coarse grid, blended.
std::vector<double> smooth_noise(world_random& r, int cells)
{
    std::vector<double> grid((cells + 1) * (cells + 1));
    for (double& v : grid) v = unit(r);
    std::vector<double> out(map_side * map_side);
    for (int z = 0; z < map_side; z++)
        for (int x = 0; x < map_side; x++) {
            double gx = double(x) * cells / map_side, gz = double(z) * cells / map_side;
            int ix = int(gx), iz = int(gz);
            double fx = gx - ix, fz = gz - iz;
            auto at = [&](int a, int b) { return grid[b * (cells + 1) + a]; };
            double top = at(ix, iz) * (1 - fx) + at(ix + 1, iz) * fx;
            double bottom = at(ix, iz + 1) * (1 - fx) + at(ix + 1, iz + 1) * fx;
            out[z * map_side + x] = top * (1 - fz) + bottom * fz;
        }
    return out;
}

enum ground_kind { meadow, woodland, path, sand, water };

struct world_layout {
    std::vector<ground_kind> ground;
    std::vector<rgba> entities;  // magenta where nothing stands
    ground_kind at(int x, int z) const { return ground[z * map_side + x]; }
};

// Where things lie (map pixels; x across, z down; the player starts near
// (10, 10) looking down the main road towards the village).
const int road_x = 10, cross_road_z = 64;
const int oasis_x = 88, oasis_z = 96, sand_radius = 28, pond_radius = 5;

bool on_road(int x, int z)
{
    return std::abs(x - road_x) <= 1 || std::abs(z - cross_road_z) <= 1;
}

// Inside a rectangle whose edges wander by up to 3 pixels with the noise.
bool inside_ragged(int x, int z, int x0, int z0, int x1, int z1, double noise)
{
    int m = int(noise * 6) - 3;
    return x >= x0 - m && x <= x1 + m && z >= z0 - m && z <= z1 + m;
}

world_layout lay_out_world(world_random& r)
{
    world_layout w;
    w.ground.assign(map_side * map_side, meadow);
    w.entities.assign(map_side * map_side, magenta);
    std::vector<double> edge = smooth_noise(r, 16);
    for (int z = 0; z < map_side; z++)
        for (int x = 0; x < map_side; x++) {
            ground_kind& g = w.ground[z * map_side + x];
            double d = std::hypot(x - oasis_x, z - oasis_z);
            if (d < pond_radius) g = water;
            else if (d < sand_radius - 5 + 10 * edge[z * map_side + x]) g = sand;
            else if (inside_ragged(x, z, 40, 4, 124, 56, edge[z * map_side + x])) g = woodland;
            else if (inside_ragged(x, z, 18, 72, 46, 124, edge[z * map_side + x])) g = woodland;
            if (on_road(x, z)) g = path;
        }
    auto place = [&](int x, int z, rgba key) { w.entities[z * map_side + x] = key; };
    const rgba tree_key = {0, 255, 0, 255}, cactus_key = {255, 255, 128, 255},
               palm_key = {0, 128, 0, 255}, stick_key = {128, 64, 64, 255},
               pine_key = {0, 255, 255, 255}, hut_key = {255, 0, 0, 255},
               church_key = {255, 128, 128, 255}, brickhouse_key = {128, 0, 0, 255};
    // The village along the main road, the church set back east of it.
    for (int z = 22; z <= 52; z += 6) place(4, z, hut_key);
    for (int z = 22; z <= 52; z += 6) place(16, z, z % 12 == 10 ? brickhouse_key : hut_key);
    for (int z = 25; z <= 49; z += 8) place(22, z, brickhouse_key);
    place(34, 40, church_key);
    // Woods: trees and pines on a jittered grid, a few sites left open.
    for (int z = 6; z <= 54; z += 6)
        for (int x = 42; x <= 122; x += 6) {
            if (below(r, 5) == 0) continue;
            place(x + below(r, 3) - 1, z + below(r, 3) - 1, below(r, 5) < 3 ? tree_key : pine_key);
        }
    for (int z = 74; z <= 122; z += 6)
        for (int x = 20; x <= 44; x += 6)
            if (below(r, 4)) place(x + below(r, 3) - 1, z + below(r, 3) - 1, pine_key);
    // The palm grove in a ring round the pond.
    for (int i = 0; i < 22; i++) {
        double a = 2 * M_PI * i / 22 + unit(r) * 0.2, d = 8 + unit(r) * 5;
        place(oasis_x + int(std::lround(d * cos(a))), oasis_z + int(std::lround(d * sin(a))),
              palm_key);
    }
    // Cacti scattered on the open sand, and sticks in the meadows.
    auto scatter = [&](rgba key, int count, ground_kind kind, int clearance) {
        for (int placed = 0, tries = 0; placed < count && tries < 20000; tries++) {
            int x = 2 + below(r, map_side - 4), z = 2 + below(r, map_side - 4);
            bool clear = w.at(x, z) == kind;
            for (int dz = -clearance; clear && dz <= clearance; dz++)
                for (int dx = -clearance; clear && dx <= clearance; dx++) {
                    int ex = x + dx, ez = z + dz;
                    if (ex >= 0 && ez >= 0 && ex < map_side && ez < map_side &&
                        !is_empty(w.entities[ez * map_side + ex]))
                        clear = false;
                }
            if (kind == sand && std::hypot(x - oasis_x, z - oasis_z) < 15) clear = false;
            if (kind == meadow && x < 40 && z < 60) clear = false;  // keep the village open
            if (!clear) continue;
            place(x, z, key);
            placed++;
        }
    };
    scatter(cactus_key, 40, sand, 3);
    scatter(stick_key, 30, meadow, 3);
    return w;
}

void grass_maps(const std::string& dir, const world_layout& w, world_random& r)
{
    image colour(map_side, map_side, {0, 0, 0, 255}), height(map_side, map_side, {0, 0, 0, 255});
    std::vector<double> lush = smooth_noise(r, 12);
    for (int z = 0; z < map_side; z++)
        for (int x = 0; x < map_side; x++) {
            double n = lush[z * map_side + x];
            rgba c;
            int tall;
            switch (w.at(x, z)) {
            case path:
                c = vary(r, {150, 120, 80, 255}, 12);
                tall = 6;
                break;
            case sand:
                c = vary(r, {215, 195, 135, 255}, 10);
                tall = 12;
                break;
            case water:
                c = vary(r, {70, 110, 160, 255}, 6);
                tall = 0;
                break;
            case woodland:
                c = vary(r, {40, 100, 35, 255}, 10);
                tall = 30;
                break;
            default:
                c = {clamp_channel(int(50 + 30 * n)), clamp_channel(int(130 + 40 * n)),
                     clamp_channel(int(30 + 15 * n)), 255};
                c = vary(r, c, 8);
                if (below(r, 40) == 0) c = {190, 185, 70, 255};  // flowers
                tall = int(40 + 20 * n);
                break;
            }
            colour.at(x, z) = c;
            uint8_t t = clamp_channel(tall);
            height.at(x, z) = {t, t, t, 255};
        }
    save(dir, "grassmap.bmp", colour);
    save(dir, "grassheight.bmp", height);
}

void entity_map(const std::string& dir, const world_layout& w)
{
    image im(map_side, map_side, magenta);
    im.px = w.entities;
    save(dir, "entitymap.bmp", im);
}

}  // namespace

void generate_furball_world_assets(const std::string& dir)
{
    world_random r{20261215u};
    tall_tree_views(dir, r);
    withered_bush_views(dir, r);
    cactus_views(dir, r);
    palm_profile(dir, r);
    stick_views(dir, r);
    pine_profile(dir, r);
    hut_views(dir, r);
    fence_views(dir, r);
    church_views(dir, r);
    brickhouse_views(dir, r);
    world_layout layout = lay_out_world(r);
    grass_maps(dir, layout, r);
    entity_map(dir, layout);
}
