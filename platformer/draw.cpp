/*
 * Builds each frame in back_buffer from the shared game state. The room's tiles are first drawn at
 * sheet size into level_bmp, which is then stretched with masking onto the 400 by 400 play area at
 * (120, 40). The side panel, minimap, characters, cutscene overlay, pop-up and optional picture
 * are layered around it in a fixed order. Cells are cut from tiles_bmp and icons_bmp by tile_w and
 * tile_h. Each draw call also advances the two-frame thread and coin animations and the minimap's
 * glow, so the drawing rate sets their speed.
 */
#include "draw.h"

#include <cstdio>
#include <cstdlib>

#include "state.h"

static int magenta()
{
    // Magenta is the colour Allegro's masked drawing skips, so clearing a bitmap to it leaves it
    // transparent wherever nothing is drawn.
    return makecol(255, 0, 255);
}

// One cell (column cx, row cy) of a sheet into the room picture at tile
// (x, y); masked leaves the cell's magenta out.
static void draw_cell(BITMAP* sheet, int cx, int cy, int x, int y, bool masked)
{
    if (masked)
        masked_blit(sheet, level_bmp, cx * tile_w, cy * tile_h, x * tile_w, y * tile_h, tile_w, tile_h);
    else
        blit(sheet, level_bmp, cx * tile_w, cy * tile_h, x * tile_w, y * tile_h, tile_w, tile_h);
}

// A black line on each side of a wall that faces a non-wall cell of the room.
static void outline_wall(int x, int y)
{
    const int black = makecol(0, 0, 0);
    // x0..x1 and y0..y1 are the cell's pixel edges in level_bmp. The room is 10 by 10, so the
    // tests keep each neighbour inside the map.
    int x0 = x * tile_w, y0 = y * tile_h, x1 = (x + 1) * tile_w - 1, y1 = (y + 1) * tile_h - 1;
    if (x > 0 && room_map[x - 1][y] != TILE_WALL) vline(level_bmp, x0, y0, y1, black);
    if (x < 9 && room_map[x + 1][y] != TILE_WALL) vline(level_bmp, x1, y0, y1, black);
    if (y > 0 && room_map[x][y - 1] != TILE_WALL) hline(level_bmp, x0, y0, x1, black);
    if (y < 9 && room_map[x][y + 1] != TILE_WALL) hline(level_bmp, x0, y1, x1, black);
}

// A thread shows its left end, middle or right end by its neighbours.
static void draw_thread(int x, int y)
{
    // Columns 0 and 9 draw nothing, which also keeps x - 1 and x + 1 inside the map.
    if (x < 1 || x > 8) return;
    // thread_frame flips every frame, alternating sheet rows 1 and 2.
    int row = 1 + thread_frame;
    // Example: threads at columns 3, 4 and 5 draw a left end, a middle and a right end; a lone
    // thread shows a left end.
    if (room_map[x - 1][y] != TILE_THREAD)
        draw_cell(tiles_bmp, 1, row, x, y, true);
    else if (room_map[x + 1][y] == TILE_THREAD)
        draw_cell(tiles_bmp, 2, row, x, y, false);
    else
        draw_cell(tiles_bmp, 3, row, x, y, true);
}

static void draw_room()
{
    for (int x = 0; x < ROOM_SIZE; x++)
        for (int y = 0; y < ROOM_SIZE; y++) switch (room_map[x][y]) {
            case TILE_WALL:
                draw_cell(tiles_bmp, 0, 0, x, y, false);
                outline_wall(x, y);
                break;
            case TILE_GATE: draw_cell(tiles_bmp, 1, 0, x, y, true); break;
            case TILE_PLATFORM: draw_cell(tiles_bmp, 3, 0, x, y, true); break;
            case TILE_THREAD: draw_thread(x, y); break;
            case TILE_SPIKES: draw_cell(tiles_bmp, 2, 0, x, y, true); break;
            // coin_frame is 0 or 1 and picks the column, so coins animate over two cells of row 3.
            case TILE_COIN: draw_cell(tiles_bmp, coin_frame, 3, x, y, true); break;
            // Row 1 shows the button unpressed, row 2 pressed.
            case TILE_BUTTON: draw_cell(tiles_bmp, 0, 1 + button_pressed, x, y, true); break;
            default: break;
            }
}

// The world's rooms, one pixel each: the current room flickers in random
// colours (three draws of the shared sequence a frame), the goal pulses grey.
static void draw_minimap()
{
    clear_to_color(minimap_bmp, makecol(0, 0, 0));
    // rand() % 255 gives 0 to 254 for each channel.
    int blue = rand() % 255;
    int green = rand() % 255;
    int red = rand() % 255;
    putpixel(minimap_bmp, room_x, room_y, makecol(red, green, blue));
    goal_glow += goal_glow_step;
    if (goal_glow > 255) goal_glow = 255;
    if (goal_glow < 0) goal_glow = 0;
    // The glow is clamped, then the step reverses at either bound. Example: with step 10 from 250,
    // the glow reaches 255, then falls by 10 each frame.
    if (goal_glow == 0 || goal_glow == 255) goal_glow_step = -goal_glow_step;
    putpixel(minimap_bmp, goal_x, goal_y, makecol(goal_glow, goal_glow, goal_glow));
}

// A panel number: printed small into the scratch, stretched 2.5 by 4 times
// to w by 40; what does not fit the scratch is cut off.
static void scaled_number(int x, int y, int w, const char* text)
{
    // The scratch is 100 by 10 and cleared to magenta, so only the printed characters survive the
    // masked stretch.
    clear_to_color(text_bmp, magenta());
    textprintf_ex(text_bmp, game_font, 0, 1, makecol(150, 150, 150), -1, "%s", text);
    masked_stretch_blit(text_bmp, back_buffer, 0, 0, 100, 10, x, y, w, 40);
}

static void price(int x, int y, int w, int amount)
{
    char text[16];
    // 16 bytes hold '$', any int and the terminator.
    snprintf(text, sizeof text, "$%i", amount);
    scaled_number(x, y, w, text);
}

static void label(int x, int y, const char* text)
{
    textprintf_ex(back_buffer, game_font, x, y, text_color, -1, "%s", text);
}

static void icon(BITMAP* sheet, int cx, int cy, int x, int y, int size)
{
    masked_stretch_blit(sheet, back_buffer, cx * tile_w, cy * tile_h, tile_w, tile_h, x, y, size, size);
}

// The left column: an icon, its price beside it, one or two labels below.
struct shop_row {
    int icon_x, icon_y, y, price;
    const char* label;
    const char* second_label;
};

// These prices are for display only and match the fixed prices in abilities.cpp for the same keys.
static const shop_row left_column[] = {
    {1, 0, 60, 5, "[A] MEGAJUMP", nullptr},
    {2, 0, 120, 5, "[X] FORCE PUSH", nullptr},
    {0, 1, 180, 5, "[S] THREAD TURN", nullptr},
    {1, 1, 240, 10, "[SPACE] LEVEL", " REGENERATION"},
    {2, 1, 300, 50, "[ALT+ARROW]", "  TELEPORT"},
    {0, 2, 360, 10, "[D] SPIKEBASH", nullptr},
};

// Same tables as in abilities.cpp, so level_price shows what buy_ability would charge for the next
// level.
static const int jump_prices[] = {5, 50, 100};
static const int bomb_prices[] = {25, 50, 100, 150, 200};

// The price of an upgrade's next level, or "MAX" past the last one.
static void level_price(int x, int y, int level, const int* prices, int levels)
{
    // Example: jump_level 3 with 3 levels shows MAX; jump_level 1 shows $50.
    if (level < levels)
        price(x, y, 250, prices[level]);
    else
        scaled_number(x, y, 250, "MAX");
}

static void draw_panel()
{
    char text[32];
    // Minutes are padded to two columns and seconds with a zero, as " 3:07".
    snprintf(text, sizeof text, "%2i:%02i", clock_minutes, clock_seconds);
    scaled_number(420, 0, 250, text);
    icon(tiles_bmp, coin_frame, 3, 120, 440, 40);
    snprintf(text, sizeof text, "%i", money);
    scaled_number(160, 440, 250, text);

    for (const shop_row& r : left_column) {
        icon(icons_bmp, r.icon_x, r.icon_y, 0, r.y, 40);
        price(40, r.y, 250, r.price);
        // Two labels sit 43 and 53 pixels below the row; a single label sits at 45.
        if (r.second_label) {
            label(0, r.y + 43, r.label);
            label(0, r.y + 53, r.second_label);
        } else {
            label(0, r.y + 45, r.label);
        }
    }

    icon(icons_bmp, 0, 0, 520, 60, 40);
    level_price(560, 60, jump_level, jump_prices, 3);
    label(520, 105, "[Z] JUMP");
    label(520, 115, "[V] UPGRADE");
    snprintf(text, sizeof text, "    LEVEL %i", jump_level);
    label(520, 125, text);

    icon(icons_bmp, 0, 0, 520, 140, 30);
    icon(icons_bmp, 0, 0, 530, 150, 30);
    // The double jump's price turns to MAX once it is bought.
    if (double_jump)
        scaled_number(560, 140, 250, "MAX");
    else
        price(560, 140, 250, 50);
    label(520, 185, "[G] DOUBLE JUMP");

    icon(icons_bmp, 1, 2, 520, 200, 40);
    level_price(560, 200, bomb_level, bomb_prices, 5);
    label(520, 245, "[C] EXPLOSION");
    label(520, 255, "[F] UPGRADE");
    // Bombs show 0 until the first bomb level is bought, whatever bombs holds.
    snprintf(text, sizeof text, "    BOMBS: %i", bomb_level ? bombs : 0);
    label(520, 265, text);
    snprintf(text, sizeof text, "    LEVEL %i", bomb_level);
    label(520, 275, text);

    icon(icons_bmp, 1, 2, 520, 280, 30);
    icon(icons_bmp, 1, 2, 530, 290, 30);
    price(560, 290, 280, 15);
    label(520, 325, "[B] EXTRA BOMB");

    // Each of the 10 by 10 minimap pixels becomes a 10 by 10 block.
    stretch_blit(minimap_bmp, back_buffer, 0, 0, 10, 10, 530, 350, 100, 100);
}

// Pim or Olo in room units, mirrored when facing left.
static void draw_character(BITMAP* frame, int x, int y, int face)
{
    // Each room unit is 4 screen pixels, counted from the play area's corner at (120, 40).
    if (face == 1)
        draw_sprite_h_flip(back_buffer, frame, 120 + 4 * x, 40 + 4 * y);
    else
        draw_sprite(back_buffer, frame, 120 + 4 * x, 40 + 4 * y);
}

static void draw_olo()
{
    BITMAP* frame = npc_bmp[npc_frame];
    // With npc_stretch set, npc_x, npc_y, npc_w and npc_h are screen pixels and the 20 by 40 frame
    // is scaled to them; a zero or negative size draws nothing.
    if (!npc_stretch)
        draw_character(frame, npc_x, npc_y, npc_facing);
    else if (npc_w > 0 && npc_h > 0)
        masked_stretch_blit(frame, back_buffer, 0, 0, 20, 40, npc_x, npc_y, npc_w, npc_h);
}

static void stretch_whole(BITMAP* from, int x, int y, int w, int h)
{
    stretch_blit(from, back_buffer, 0, 0, from->w, from->h, x, y, w, h);
}

void draw()
{
    text_color = makecol(200, 200, 200);
    // level_bmp starts magenta each frame, so cells that draw nothing let the background through.
    clear_to_color(level_bmp, magenta());
    clear_to_color(back_buffer, makecol(32, 64, 128));
    // The panel background fills the screen, then the room background covers the play area.
    stretch_whole(hudbg_bmp, 0, 0, back_buffer->w, back_buffer->h);
    stretch_whole(bg_bmp, 120, 40, 400, 400);
    draw_minimap();
    if (intro_screen) {
        stretch_whole(intro_bmp, 120, 40, 400, 400);
        stretch_whole(ground_strip_bmp, 120, 400, 400, 40);
    } else {
        draw_room();
    }
    // The panel is hidden during cutscenes.
    if (!cutscene) draw_panel();
    if (!intro_screen)
        masked_stretch_blit(level_bmp, back_buffer, 0, 0, level_bmp->w, level_bmp->h, 120, 40, 400, 400);
    draw_character(player_bmp[walk_frame ? 1 : 0], player_x, player_y, facing);
    if (npc_visible) draw_olo();
    if (cutscene) masked_stretch_blit(overlay_bmp, back_buffer, 0, 0, 200, 200, 120, 40, 400, 400);
    // Flipped after the room is drawn, so the next frame uses the other thread and coin cells.
    thread_frame = 1 - thread_frame;
    coin_frame = 1 - coin_frame;
    // popup_half shifts the sprite so that popup_x, popup_y is its centre.
    if (popup_life)
        rotate_scaled_sprite(back_buffer, popup_bmp, popup_x - popup_half, popup_y - popup_half,
                             popup_angle, popup_scale);
    if (show_peanut)
        masked_stretch_blit(peanut_bmp, back_buffer, 0, 0, peanut_bmp->w, peanut_bmp->h, 170, 300, 300, 100);
    if (intro_screen)
        textprintf_centre_ex(back_buffer, game_font, 320, 460, text_color, -1, "PRESS [SPACE] TO SKIP");
}
