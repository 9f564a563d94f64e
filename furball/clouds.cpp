#include "clouds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "detail_settings.h"
#include "generation.h"

buffer* tall_tree;
buffer* withered_bush;
buffer* cactus;
buffer* palm;
buffer* stick;
buffer* pine;
buffer* hut;
buffer* fence;
buffer* church;
buffer* brickhouse;

// One point of cell (i, j, k), centred by (cx, cz), with its nominal colour;
// six draws: x, y, z, then red, green, blue.
static void emit_point(buffer* b, int i, int j, int k, int cx, int cz, float red, float green,
                       float blue)
{
    float* v = b->vertices[b->count];
    float* c = b->colors[b->count];
    v[0] = static_cast<float>(i) + jitter(0.4f) - static_cast<float>(cx);
    v[1] = static_cast<float>(j) + jitter(0.4f);
    v[2] = static_cast<float>(k) + jitter(0.4f) - static_cast<float>(cz);
    c[0] = red + jitter(0.03f);
    c[1] = green + jitter(0.03f);
    c[2] = blue + jitter(0.03f);
    b->count++;
}

static void finish_cloud(buffer* b)
{
    if constexpr (use_vbo) vboize(b);
}

buffer* generate_cloud_single(const char* file, int density)
{
    printf("Creating cloud from %s...\n", file);
    BITMAP* bmp = load_required_bmp(file);
    const int w = bmp->w, h = bmp->h, half = w / 2;
    printf("Dimensions are: %i x %i x %i\n", w, h, w);
    buffer* b = new_buffer(size_t(density) * w * h * w, GL_POINTS, file);
    puts("Beggining clouding...");
    const int empty = empty_colour();
    for (int i = 0; i < w; i++)
        for (int j = 0; j < h; j++)
            for (int k = 0; k < w; k++) {
                // The profile column at the cell's distance from the axis.
                const int di = i - half, dk = k - half;
                const int px = half + static_cast<int>(floor(sqrt(double(di * di + dk * dk))));
                if (px >= w) continue;
                const int c = pixel_or_empty(bmp, px, h - 1 - j);
                if (c == empty) continue;
                for (int d = 0; d < density; d++)
                    emit_point(b, i, j, k, half, half, getr(c) / 256.0f, getg(c) / 256.0f,
                               getb(c) / 256.0f);
            }
    finish_cloud(b);
    printf("Created cloud of %i points!\n", b->count);
    destroy_bitmap(bmp);
    return b;
}

// The two- and three-view clouds: a cell is filled when it lies inside the
// front view F, the side view S and, when given, the top view T; its colour
// is the mean of F's and S's pixels. The box is F's width and height by S's
// width; a box too large is blamed on the side view when its width is longer
// than both of F's sides, else (a tie included) on the front view.
static buffer* cloud_from_views(BITMAP* front, BITMAP* side, BITMAP* top, int density,
                                const char* front_file, const char* side_file)
{
    const int wf = front->w, hf = front->h, ws = side->w;
    const char* sized_by = ws > std::max(wf, hf) ? side_file : front_file;
    buffer* b = new_buffer(size_t(density) * wf * hf * ws, GL_POINTS, sized_by);
    const int empty = empty_colour();
    for (int i = 0; i < wf; i++)
        for (int j = 0; j < hf; j++) {
            const int a = pixel_or_empty(front, i, hf - 1 - j);
            if (a == empty) continue;
            for (int k = 0; k < ws; k++) {
                const int s = pixel_or_empty(side, k, hf - 1 - j);
                if (s == empty || (top && pixel_or_empty(top, i, k) == empty)) continue;
                for (int d = 0; d < density; d++)
                    emit_point(b, i, j, k, wf / 2, ws / 2, (getr(a) + getr(s)) / 512.0f,
                               (getg(a) + getg(s)) / 512.0f, (getb(a) + getb(s)) / 512.0f);
            }
        }
    finish_cloud(b);
    return b;
}

buffer* generate_cloud_double(const char* front_file, const char* side_file, int density)
{
    BITMAP* front = load_required_bmp(front_file);
    BITMAP* side = load_required_bmp(side_file);
    buffer* b = cloud_from_views(front, side, nullptr, density, front_file, side_file);
    destroy_bitmap(front);
    destroy_bitmap(side);
    printf("Created cloud of %i points!\n", b->count);
    return b;
}

buffer* generate_cloud_triple(const char* front_file, const char* side_file, const char* top_file,
                              int density)
{
    BITMAP* front = load_required_bmp(front_file);
    BITMAP* side = load_required_bmp(side_file);
    BITMAP* top = load_required_bmp(top_file);
    printf("Dimensions are: %i x %i x %i\n", front->w, front->h, side->w);
    buffer* b = cloud_from_views(front, side, top, density, front_file, side_file);
    destroy_bitmap(front);
    destroy_bitmap(side);
    destroy_bitmap(top);
    printf("Created cloud of %i points!\n", b->count);
    return b;
}

void generate_scenery_models()
{
    tall_tree = generate_cloud_triple("tall_tree.bmp", "tall_tree.bmp", "tall_tree_top.bmp", 1);
    withered_bush = generate_cloud_double("small_bush_left.bmp", "small_bush_front.bmp", 1);
    cactus = generate_cloud_double("cactus_front.bmp", "cactus_side.bmp", 1);
    palm = generate_cloud_single("palm.bmp", 1);
    stick = generate_cloud_double("stick_front.bmp", "stick_side.bmp", 1);
    pine = generate_cloud_single("pine.bmp", 1);
    hut = generate_cloud_double("hut_front.bmp", "hut_side.bmp", 1);
    fence = generate_cloud_triple("fence_side.bmp", "fence_side.bmp", "fence_top.bmp", 3);
    church = generate_cloud_double("church_front.bmp", "church_side.bmp", 1);
    brickhouse = generate_cloud_double("brickhouse_front.bmp", "brickhouse_side.bmp", 1);
}
