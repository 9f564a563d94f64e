/*
 * Builds the world from three bitmaps: the colour and height maps become a buffer of grass blades
 * and the entity map's keyed colours become scenery in ents. generate_world_map loads both grass
 * maps, may halve them, grows the grass, keeps the colour map as ground_bmp and frees the height
 * map, then places scenery. The field spans 2000 units along x, so a map w pixels wide gives cells
 * 2000 / w wide.
 */
#include "world_map.h"

#include <cstdio>

#include "asset_check.h"
#include "clouds.h"
#include "detail_settings.h"
#include "generation.h"

ent ents[max_ents];
int num_ents;
buffer* grass;
BITMAP* ground_bmp;

// How place_scenery sets a heading: a random angle, a random multiple of 90, or always 90 degrees.
enum angle_rule { any_angle, quarter_turns, faces_90 };

struct entity_key {
    int r, g, b;
    buffer** model;
    float scale_factor;
    angle_rule angle;
};

// Tested in this order; any other colour places nothing.
static const entity_key entity_keys[] = {
    {0, 255, 0, &tall_tree, 4.0f, any_angle},
    {255, 255, 128, &cactus, 2.0f, any_angle},
    {0, 128, 0, &palm, 3.0f, any_angle},
    {128, 64, 64, &stick, 1.5f, any_angle},
    {0, 255, 255, &pine, 3.0f, any_angle},
    {255, 0, 0, &hut, 2.0f, quarter_turns},
    {255, 128, 128, &church, 6.0f, faces_90},
    {128, 0, 0, &brickhouse, 1.5f, quarter_turns},
};

// A side of one pixel would halve to nothing (and the cell size to a
// division by zero).
static void require_halvable(BITMAP* map, const char* file)
{
    if (map->w >= 2 && map->h >= 2) return;
    fprintf(stderr, "%s: %i x %i pixels is too small to halve\n", file, map->w, map->h);
    // require_asset with a null pointer prints the file name and exits, so a map too small to
    // halve ends the program here.
    require_asset(nullptr, file);
}

static buffer* grow_grass(BITMAP* colour, BITMAP* height, int blades, const char* colour_file)
{
    const int w = colour->w, h = colour->h;
    printf("Dimensions are: %i x %i x %i\n", w, h, blades);
    // Two vertices per blade, blades per pixel: a 200 by 200 map with 3 blades reserves 240,000
    // vertices.
    buffer* b = new_buffer(size_t(w) * h * blades * 2, GL_LINES, colour_file);
    const float cell = 2000.0f / w;
    puts("Beggining clouding...");
    // prev carries the previous blade's tip height across blades and pixels, so each height
    // depends on the blade drawn before it.
    float prev = 0;
    for (int i = 0; i < w; i++)
        for (int j = 0; j < h; j++) {
            const int red = getr(pixel_or_empty(height, i, j));
            const int c = getpixel(colour, i, j);
            for (int n = 0; n < blades; n++) {
                const float gx = 2000.0f * i / w + cell * unit_offset(rand());
                const float gz = 2000.0f * j / w + cell * unit_offset(rand());
                const float top = 0.1f * red + 0.3f * prev * unit_offset(rand());
                prev = top;
                float* foot = b->vertices[b->count];
                float* tip = b->vertices[b->count + 1];
                foot[0] = tip[0] = gx;
                foot[1] = 0;
                tip[1] = top;
                foot[2] = tip[2] = gz;
                float* tip_colour = b->colors[b->count + 1];
                tip_colour[0] = getr(c) / 256.0f + jitter(0.1f);
                tip_colour[1] = getg(c) / 256.0f + jitter(0.1f);
                tip_colour[2] = getb(c) / 256.0f + jitter(0.1f);
                // The foot takes half the tip's final colour, jitter included, so each blade
                // darkens toward the ground.
                for (int ch = 0; ch < 3; ch++) b->colors[b->count][ch] = tip_colour[ch] * 0.5f;
                b->count += 2;
            }
        }
    printf("Generated %i lines!\n", b->count);
    if constexpr (use_vbo) vboize(b);
    return b;
}

static void place_scenery(const char* entity_file, float cell)
{
    BITMAP* map = load_required_bmp(entity_file);
    const int ew = map->w, eh = map->h;
    for (int i = 0; i < ew; i++)
        for (int j = 0; j < eh; j++) {
            // These three draws come before the colour test, so every pixel advances rand the same
            // way whether or not it places anything.
            const float x = 2000.0f * i / ew + cell * unit_offset(rand());
            const float z = 2000.0f * j / ew + cell * unit_offset(rand());
            const float s = unit_offset(rand()) + 1.0f;
            const int c = getpixel(map, i, j);
            for (const entity_key& key : entity_keys) {
                if (c != makecol(key.r, key.g, key.b)) continue;
                // When ents is full a matching pixel places nothing; the break still ends the key
                // search.
                if (num_ents < max_ents) {
                    ent& e = ents[num_ents++];
                    e.x = x;
                    e.y = 0;
                    e.z = z;
                    e.scale = key.scale_factor * s;
                    e.model = *key.model;
                    if (key.angle == any_angle) e.angle = unit_offset(rand()) * 360.0f;
                    else if (key.angle == quarter_turns) e.angle = (rand() % 4) * 90.0f;
                    else e.angle = 90.0f;
                }
                // Only the first matching key counts, so each pixel places at most one entity.
                break;
            }
        }
    destroy_bitmap(map);
}

buffer* generate_world_map(const char* colour_file, const char* height_file,
                           const char* entity_file, int blades)
{
    printf("Creating grass from %s...\n", colour_file);
    BITMAP* colour = load_required_bmp(colour_file);
    BITMAP* height = load_required_bmp(height_file);
    // Both maps are halved into new bitmaps and the originals freed; a 400 by 300 map becomes 200
    // by 150.
    if constexpr (halve_grass_maps) {
        require_halvable(colour, colour_file);
        require_halvable(height, height_file);
        BITMAP* half_colour = create_bitmap(colour->w / 2, colour->h / 2);
        BITMAP* half_height = create_bitmap(height->w / 2, height->h / 2);
        stretch_blit(height, half_height, 0, 0, height->w, height->h, 0, 0, half_height->w,
                     half_height->h);
        stretch_blit(colour, half_colour, 0, 0, colour->w, colour->h, 0, 0, half_colour->w,
                     half_colour->h);
        destroy_bitmap(height);
        destroy_bitmap(colour);
        colour = half_colour;
        height = half_height;
    }
    buffer* b = grow_grass(colour, height, blades, colour_file);
    // ground_bmp keeps the colour map, halved or not, and it is not freed here; the height map is
    // only needed while the grass grows.
    ground_bmp = colour;
    destroy_bitmap(height);
    place_scenery(entity_file, 2000.0f / colour->w);
    return b;
}
