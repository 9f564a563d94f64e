/*
 * Plays the game's scripted cut-scenes, one tick for each call of cutscene_proc. Story stage 1
 * runs the intro, and stages 2 to 4 run a goal scene. The scenes share the player, NPC, pop-up and
 * goal globals of state.h, and they write speech onto overlay_bmp in overlay coordinates. Each
 * script compares the tick counter cutscene_tick with fixed tick numbers. In a goal scene, Pim
 * must first walk onto the floor row; only then does the counter start to advance. A scene ends by
 * clearing cutscene, hiding Olo and setting a new goal.
 */
#include "story.h"

#include "frame.h"
#include "generator.h"
#include "play_tick.h"
#include "room.h"
#include "state.h"

// ---- Writing onto the overlay (its top-left 200 by 200 pixels cover the
// playfield at twice their size: room position (x, y) is overlay (2x, 2y)).

static int magenta() { return makecol(255, 0, 255); }

// Magenta is Allegro's mask colour in truecolour modes, so an overlay cleared to it shows nothing
// wherever it is drawn masked.
static void clear_overlay() { clear_to_color(overlay_bmp, magenta()); }

static void speech(int x, int y, const char* text)
{
    // The background of -1 leaves the pixels around the letters untouched, and the text is centred
    // on x.
    textprintf_centre_ex(overlay_bmp, game_font, x, y, text_color, -1, "%s", text);
}

static void stretch_scratch(int x, int y, int w, int h)
{
    // Stretches the whole of text_bmp to w by h at (x, y). The masked blit skips its magenta
    // pixels, so only the letters land on the overlay.
    masked_stretch_blit(text_bmp, overlay_bmp, 0, 0, text_bmp->w, text_bmp->h, x, y, w, h);
}

// "?" or "!", standing at the left end of a 200 by 20 strip.
static void mark(int x, int y, const char* text)
{
    clear_to_color(text_bmp, magenta());
    textprintf_ex(text_bmp, game_font, 0, 1, text_color, -1, "%s", text);
    stretch_scratch(x, y, 200, 20);
}

static void hate_banner(int x, int y, int w, int h)
{
    clear_to_color(text_bmp, magenta());
    // Centred on x 50 of the scratch bitmap before that bitmap is stretched to the size asked for.
    textprintf_centre_ex(text_bmp, game_font, 50, 1, text_color, -1, "I HATE YOU");
    stretch_scratch(x, y, w, h);
}

// A random walk of 20 pixels; the start point itself is not set.
static void scribble(int x, int y)
{
    // Each of the 20 steps moves one pixel in one of four directions and plots the new point, so a
    // step can land on a pixel that was already drawn.
    for (int i = 0; i < 20; i++) {
        int r = rand() % 4;
        if (r == 0) y--;
        if (r == 2) y++;
        if (r == 1) x--;
        if (r == 3) x++;
        putpixel(overlay_bmp, x, y, text_color);
    }
}

// The overlay doubles room coordinates; a Pim at (30, 80) is drawn at overlay (60, 160).
static int pim_x() { return 2 * player_x; }
static int pim_y() { return 2 * player_y; }
static int olo_x() { return 2 * npc_x; }
static int olo_y() { return 2 * npc_y; }

static void set_goal(int x, int y)
{
    goal_x = x;
    goal_y = y;
}

// Olo goes over to the stretched mode, where his place is in screen pixels.
static void stretch_olo()
{
    npc_stretch = 1;
    // The stretched mode uses the same screen mapping as the pop-up: room x 10 becomes 160 and
    // room y 80 becomes 360.
    npc_x = 4 * npc_x + 120;
    npc_y = 4 * npc_y + 40;
}

static void widen_olo()
{
    // Moving left by one for each pixel of width keeps Olo's right edge where it was.
    npc_w++;
    npc_x--;
}

static void squeeze_olo_away()
{
    // Each call takes one pixel of width and adds one of height. Shifting the corner one pixel
    // right and one up keeps the right and bottom edges fixed.
    npc_w--;
    npc_h++;
    npc_x++;
    npc_y--;
}

// ---- Stage 1, the intro.

static void pim_walks()
{
    // One pixel to the right, with the leg frame flipping between 0 and 1.
    player_x++;
    walk_frame = 1 - walk_frame;
}

// The spinning wall block: the pop-up, driven by the intro's own rules.
static void wall_block(int t)
{
    // Starts the pop-up from tiles_bmp at Olo's screen place, (4x + 140, 4y + 60).
    if (t == 1300) {
        start_popup(tiles_bmp, 0, 0, 140 + 4 * npc_x, 60 + 4 * npc_y, 1, 50);
    }
    if (t > 1300 && popup_life > 0) {
        // The life value climbs by 4 each tick and wraps past 127 back to 1, so it cycles. Once a
        // cycle passes 64, Olo is hidden.
        popup_life += 4;
        if (popup_life > 127) popup_life = 1;
        if (popup_life > 64) npc_visible = 0;
        shape_popup();
    }
    if (t >= 1401 && t <= 1699) {
        // The block slides right one pixel per tick until it reaches Pim's screen x. After that,
        // Pim is sent to (-50, -50) while the life value is between 61 and 69.
        if (popup_x < 140 + 4 * player_x) {
            popup_x++;
        } else if (popup_life >= 61 && popup_life <= 69) {
            player_x = -50;
            player_y = -50;
        }
    }
    if (t >= 1701 && t <= 1999) {
        // The block drifts one pixel per tick towards (320, 240), one axis at a time.
        if (popup_x > 320) popup_x--;
        if (popup_y > 240) popup_y--;
    }
    // With tile_w at 20, for example, the size becomes 25.
    if (t > 2000 && popup_life <= 9) popup_size = 500 / tile_w;
}

static void make_first_room()
{
    // The room is generated before Pim is placed on its first coin, because the placement reads
    // room_map.
    rooms_made = 1;
    intro_screen = 0;
    generate_level(1);
    place_on_first_coin();
}

static void intro_tick()
{
    int t = ++cutscene_tick;
    // Only ticks 3, 7, 11 and so on count as walk ticks, so during ticks 1 to 99 Pim walks 25
    // pixels.
    bool walk_tick = t % 4 == 3;
    // The first tick sets the pose: both characters stand at x 0 on row 80 and face right (3).
    if (t == 1) {
        clear_overlay();
        npc_visible = 0;
        npc_x = 0;
        npc_y = 80;
        npc_facing = 3;
        npc_frame = 0;
        npc_stretch = 0;
        npc_w = 20;
        npc_h = 40;
        player_x = 0;
        player_y = 80;
        facing = 3;
        walk_frame = 0;
    }
    if (t <= 99 && walk_tick) pim_walks();
    if (t == 100) speech(pim_x() + 10, pim_y() - 25, "This is Pim");
    if (t == 150) speech(pim_x() + 10, pim_y() - 15, "He's your hero");
    if (t == 300) clear_overlay();
    if (t >= 301 && t <= 399 && walk_tick) pim_walks();
    if (t >= 351 && t <= 399) {
        npc_visible = 1;
        // Olo steps on odd ticks only, so over ticks 351 to 399 he moves 25 pixels.
        if (t % 2 == 1) {
            npc_x++;
            npc_frame = 1 - npc_frame;
        }
    }
    if (t == 400) speech(olo_x() + 10, olo_y() - 35, "This is Olo");
    if (t == 450) {
        speech(olo_x() + 10, olo_y() - 25, "Pim's");
        speech(olo_x() + 10, olo_y() - 15, "half-brother");
    }
    if (t == 600) clear_overlay();
    if (t >= 601 && t <= 649 && walk_tick) pim_walks();
    if (t == 650) speech(olo_x() + 10, olo_y() - 15, "WAIT!");
    if (t == 700) {
        facing = 1;
        mark(pim_x(), pim_y() - 20, "?");
    }
    // The overlay is cleared and the speech redrawn on every tick, so the text keeps up with Olo's
    // pacing.
    if (t >= 751 && t <= 899) {
        clear_overlay();
        speech(olo_x() + 10, olo_y() - 35, "Maybe we could");
        speech(olo_x() + 10, olo_y() - 25, "play here?");
        // Facing 1 walks left. Olo paces two pixels per tick and turns round beyond x 90 or below
        // x 0.
        npc_x += npc_facing == 1 ? -2 : 2;
        npc_frame = 1 - npc_frame;
        if (npc_x > 90) npc_facing = 1;
        if (npc_x < 0) npc_facing = 3;
    }
    if (t == 900) npc_facing = 3;
    if (t == 950) speech(olo_x() + 10, olo_y() - 15, "Huh?");
    if (t == 1000) facing = 3;
    if (t >= 1001 && t <= 1049 && walk_tick) pim_walks();
    if (t == 1050) {
        clear_overlay();
        facing = 1;
        speech(olo_x() + 10, olo_y() - 25, "BLAAAARGH...");
    }
    if (t == 1100) speech(olo_x() + 10, olo_y() - 15, "Just kidding!");
    if (t >= 1101 && t <= 1199) {
        clear_overlay();
        speech(olo_x() + 10, olo_y() - 25, "BLAAAARGH...");
        speech(olo_x() + 10, olo_y() - 15, "Just kidding!");
        scribble(pim_x() + 10, 150);
    }
    if (t == 1200) clear_overlay();
    if (t == 1250) facing = 3;
    if (t == 1300) speech(olo_x() + 10, olo_y() - 15, "AAARGH!!!1111");
    if (t == 1320) speech(pim_x() + 15, pim_y() - 10, ".");
    if (t == 1360) speech(pim_x() + 10, pim_y() - 10, ".");
    if (t == 1380) speech(pim_x() + 5, pim_y() - 10, ".");
    if (t == 1400) clear_overlay();
    wall_block(t);
    // A life value above 120 is reset to 0. This stops wall_block's cycling, which runs only while
    // the value is positive.
    if (t > 2100) {
        if (popup_life >= 61 && popup_life <= 69) {
            make_first_room();
            play_music(1);
        }
        if (popup_life > 120) popup_life = 0;
    }
    if (t == 2200) mark(pim_x(), pim_y() - 20, "?");
    if (t == 2300) {
        speech(100, 100, "HEEeelp...");
        mark(pim_x(), pim_y() - 20, "!");
    }
    // Once past tick 2500, the intro ends every tick with its goal at (9, 9).
    if (t > 2500) {
        cutscene = 0;
        popup_life = 0;
        npc_visible = 0;
        set_goal(9, 9);
        rooms_made = 1;
    }
    // Space skips the intro and leaves the same state as its normal end, with the first room made
    // and music 1 playing.
    if (key[KEY_SPACE]) {
        make_first_room();
        npc_visible = 0;
        cutscene = 0;
        popup_life = 0;
        rooms_made = 1;
        set_goal(9, 9);
        clear_overlay();
        play_music(1);
    }
}

// ---- Stages 2 to 4: Pim walks in, then the dialogue runs by ticks.

struct scene_place {
    // Olo's starting place and facing, and stand_x, the x on row 80 where Pim stops to let the
    // dialogue run.
    int olo_x, olo_y, olo_facing;
    int stand_x;
};

// Indexed by story stage - 2; Pim stands on row 80 in every scene.
static const scene_place scene_places[3] = {{50, 80, 1, 30}, {40, 80, 3, 60}, {40, 80, 3, 70}};

// The rules by which Pim reaches the floor row from the side he came in by.
// Returns the vertical step they ask for (the horizontal ones are taken here).
static int walk_in_rule()
{
    // entry_end counts cells of ten room pixels, so an opening ending at cell 3 lets Pim walk
    // while y is 30 or less.
    bool high_enough = player_y <= 10 * entry_end;
    if (story_stage == 2) {
        // In stage 2 Pim walks right while x is 9 or less, and otherwise asks for one step down.
        if (entry_side != SIDE_TOP && player_x <= 9 && high_enough) {
            player_x++;
            return 0;
        }
        return 1;
    }
    if (story_stage == 3) {
        // Coming in from the bottom, Pim climbs.
        if (entry_side == SIDE_BOTTOM) return -1;
        if (player_x > 80 && high_enough) {
            player_x--;
            return 0;
        }
        return 1;
    }
    // Stage 4 picks its rule by the entry side.
    switch (entry_side) {
    case SIDE_TOP: return 1;
    case SIDE_BOTTOM: return -1;
    case SIDE_RIGHT:
        if (player_x > 80 && high_enough) {
            player_x--;
            return 0;
        }
        return 1;
    case SIDE_LEFT:
        if (player_x <= 9 && high_enough) {
            player_x++;
            return 0;
        }
        return 1;
    // Any other side asks for no vertical step. The value 5 set by the ending falls here.
    default: return 0;
    }
}

static void walk_in_step(const scene_place& place)
{
    // Reaching the stand place switches to phase 1, and from the next tick the dialogue counter
    // runs.
    if (player_x == place.stand_x && player_y == 80) {
        cutscene_phase = 1;
        if (story_stage >= 3) facing = 1;
        return;
    }
    // On the floor row Pim walks one pixel per tick towards stand_x and turns to face the way he
    // moves.
    if (player_y == 80) {
        if (player_x > place.stand_x) {
            player_x--;
            facing = 1;
            walk_frame = 1 - walk_frame;
        } else if (player_x < place.stand_x) {
            player_x++;
            facing = 3;
            walk_frame = 1 - walk_frame;
        }
        return;
    }
    // A Pim who did not come in at the border (a teleport keeps him where he
    // stood) would be moved away from the floor row for ever: every vertical
    // step goes towards it.
    if (walk_in_rule() != 0) player_y += player_y < 80 ? 1 : -1;
    // A stage 4 Pim below the floor row is snapped onto it at once; y 95, for example, becomes 80.
    if (story_stage == 4 && player_y > 80) player_y = 80;
}

static void stage_2_dialogue(int t)
{
    if (t == 10) speech(110, 80, "Hai");
    if (t == 100) {
        speech(110, 95, "What took you");
        speech(110, 105, "so long, huh?");
    }
    // Olo walks left to x 40 over ticks 101 to 199, then walks back right up to x 70.
    if (t >= 101 && t <= 199 && npc_x > 40) {
        npc_x--;
        npc_frame = 1 - npc_frame;
    }
    if (t == 200) {
        speech(110, 120, "You're so");
        speech(110, 130, "pathetic...");
    }
    if (t >= 201 && t <= 299 && npc_x < 70) {
        npc_x++;
        npc_frame = 1 - npc_frame;
        npc_facing = 3;
    }
    if (t == 300) {
        // Each outburst shoves Olo two pixels further left.
        npc_x -= 2;
        npc_facing = 1;
        speech(110, 145, "AND I hate you");
    }
    if (t == 450) {
        clear_overlay();
        npc_x -= 2;
        speech(110, 145, "I HATE YOU!");
    }
    if (t == 500) {
        npc_x -= 2;
        // The banner grows from 150 by 20 at (25, 120) to the full 200 by 40 strip at tick 550.
        hate_banner(25, 120, 150, 20);
    }
    if (t == 550) {
        npc_x -= 2;
        hate_banner(0, 80, 200, 40);
    }
    if (t == 700) clear_overlay();
    if (t >= 701 && t <= 799 && npc_x < 70) {
        npc_x++;
        npc_facing = 3;
    }
    if (t == 800) speech(110, 110, "Anyways...");
    if (t == 850) speech(110, 125, "I'm going back");
    if (t == 900) speech(110, 140, "See you there!");
    // Olo stretches, widens for 9 ticks, skips tick 920, then squeezes for 39 ticks.
    if (t == 910) stretch_olo();
    if (t >= 911 && t <= 919) widen_olo();
    if (t >= 921 && t <= 959) squeeze_olo_away();
    if (t == 960) {
        clear_overlay();
        mark(60, 140, "?");
    }
    // Once past tick 1100, the scene ends every tick, with its goal at (0, 0).
    if (t > 1100) {
        play_music(4);
        npc_visible = 0;
        cutscene = 0;
        set_goal(0, 0);
        rooms_made = 1;
    }
}

// Height of a hop at tick t: a times the cosine of k (t - m) 256ths of a turn.
static int hop(int t, int a, int k, int m) { return fixtoi(a * fixcos(itofix(k * (t - m)))); }

static void stage_3_dialogue(int t)
{
    if (t == 10) speech(80, 100, "Oh!");
    if (t == 50) {
        npc_x += 2;
        speech(80, 110, "You made it!");
    }
    if (t == 80) speech(125, 150, ".");
    if (t == 160) speech(130, 150, ".");
    if (t == 240) speech(135, 150, ".");
    if (t == 100) {
        npc_x -= 2;
        npc_facing = 1;
        speech(80, 120, "Anyways...");
    }
    if (t == 200) {
        npc_x += 2;
        npc_facing = 3;
        npc_step = 1;
        speech(80, 130, "I think I");
        speech(80, 140, "like it here");
    }
    if (t >= 211 && t <= 299) {
        npc_x += npc_step;
        if (npc_x > 50) {
            npc_frame = 1 - npc_frame;
            npc_step = -1;
            npc_facing = 1;
        } else if (npc_x <= 29) {
            npc_frame = 1 - npc_frame;
            npc_step = 1;
            npc_facing = 3;
        }
    }
    if (t == 300) {
        clear_overlay();
        mark(120, 140, "!");
    }
    if (t == 320) speech(80, 100, "...and...");
    if (t == 350) {
        speech(80, 115, "I'm gonna");
        speech(80, 125, "explore some");
        speech(80, 135, "more!");
    }
    // Pim jitters up by 0 or 1 pixel at random on each tick.
    if (t >= 351 && t <= 499) player_y = 80 - rand() % 2;
    if (t == 450) speech(80, 150, "Smell ya!");
    if (t == 500) {
        stretch_olo();
        player_y = 80;
    }
    if (t >= 501 && t <= 509) widen_olo();
    if (t >= 511 && t <= 559) squeeze_olo_away();
    // Pim is pushed 2 pixels left for 25 ticks, 50 pixels in all, before the hops carry him back.
    if (t >= 511 && t <= 535) player_x -= 2;
    if (t >= 537 && t <= 568) {
        player_x++;
        // fixcos takes 256ths of a turn. At t 552 the angle is 0 and the height is 20. At t 537
        // the angle is -60 and the height rounds to 2. At t 568 the angle is 64, a quarter turn,
        // and the height is 0.
        player_y = 80 - hop(t, 20, 4, 552);
    }
    if (t == 550) clear_overlay();
    if (t >= 569 && t <= 584) {
        player_x++;
        // This second hop peaks at 5 on t 576 and lands on t 584.
        player_y = 80 - hop(t, 5, 8, 576);
    }
    if (t >= 585 && t <= 592) {
        player_x++;
        // This third hop peaks at 3 on t 588 and lands on t 592.
        player_y = 80 - hop(t, 3, 16, 588);
    }
    if (t >= 601 && t <= 649) {
        clear_overlay();
        scribble(142, 150);
    }
    if (t == 650) clear_overlay();
    if (t == 660) facing = 3;
    if (t == 680) facing = 1;
    if (t == 700) facing = 3;
    // The scene ends with its goal at (5, 5) and last_goal at (1, 1).
    if (t > 720) {
        play_music(5);
        cutscene = 0;
        npc_visible = 0;
        set_goal(5, 5);
        rooms_made = 1;
        last_goal_x = 1;
        last_goal_y = 1;
    }
}

// The ending walls up the top, left and right openings; the bottom one holds
// platforms that cannot be passed downward.
static void seal_room()
{
    // Sets each cell from start to end of the three side spans to wall; a span whose end is below
    // its start sets nothing.
    const int sides[3] = {SIDE_TOP, SIDE_LEFT, SIDE_RIGHT};
    for (int side : sides)
        for (int i = exits[side].start; i <= exits[side].end; i++) side_cell(side, i) = TILE_WALL;
}

static void turn_at_walls(int x, int& turned)
{
    // Past x 80 the character turns to face left (1), and below x 10 it turns to face right (3).
    if (x > 80) turned = 1;
    if (x < 10) turned = 3;
}

static void dance()
{
    // The overlay is cleared on every dance tick, so the ending text after tick 800 has to be
    // printed again on each tick.
    clear_overlay();
    scribble(pim_x() + 10, pim_y() - 10);
    speech(olo_x() + 10, olo_y() - 15, "YAY!");
    player_x += facing == 1 ? -1 : 1;
    npc_x += npc_facing == 1 ? -1 : 1;
    npc_frame = 1 - npc_frame;
    walk_frame = 1 - walk_frame;
    turn_at_walls(player_x, facing);
    turn_at_walls(npc_x, npc_facing);
}

static void stage_4_dialogue(int t)
{
    if (t == 10) speech(80, 100, "Hey!");
    if (t == 50) {
        speech(80, 115, "So nice of you");
        speech(80, 125, "to drop in");
    }
    if (t == 150) {
        speech(80, 140, "I REALLY");
        speech(80, 150, "like it here");
    }
    if (t == 250) clear_overlay();
    if (t == 300) speech(80, 120, "So...");
    if (t == 400) mark(140, 140, "?");
    if (t == 500) {
        clear_overlay();
        speech(80, 120, "So...");
        speech(80, 130, "I decided");
        speech(80, 140, "we live here");
        speech(80, 150, "from now on!");
        mark(140, 140, "!");
        play_sample(door_sample, 255, 128, 1000, 0);
        seal_room();
        // Side 5 is no real side, so walk_in_rule returns 0 and Pim is not moved up or down.
        entry_side = 5;
    }
    if (t == 520 || t == 560) facing = 3;
    if (t == 540 || t == 580) facing = 1;
    if (t == 600) clear_overlay();
    if (t == 610) npc_facing = 1;
    if (t > 620) dance();
    if (t == 800) play_music(3);
    if (t > 800) {
        speech(100, 30, "And so");
        speech(100, 40, "Pim and Olo");
        speech(100, 50, "lived locked up");
        speech(100, 60, "and whatever");
    }
    if (t > 900) speech(100, 80, "CONGRATULATIONS");
    if (t > 950) speech(100, 90, "You finished Pimolo");
    if (t > 1000) speech(100, 100, "You are awarded");
    if (t > 1100) speech(100, 110, "a peanut!");
    if (t > 1150) {
        if (has_peanut == 1)
            show_peanut = 1;
        else
            speech(100, 125, "But no-one drew it");
    }
    // Holding the counter at 2000 keeps every condition above true, so the ending screen repeats
    // for ever.
    if (t > 2000) cutscene_tick = 2000;
}

static void goal_scene_tick()
{
    // Only stages 2 to 4 reach this point, so story_stage - 2 stays within 0 to 2.
    const scene_place& place = scene_places[story_stage - 2];
    // Every scene ends by hiding Olo, so the next goal scene sets Olo up again on its first tick.
    if (!npc_visible) {
        npc_visible = 1;
        npc_stretch = 0;
        npc_w = 20;
        npc_h = 40;
        npc_frame = 0;
        npc_x = place.olo_x;
        npc_y = place.olo_y;
        npc_facing = place.olo_facing;
    }
    if (cutscene_phase == 0) {
        walk_in_step(place);
        return;
    }
    // The counter only starts once the walk-in has finished, so each dialogue's tick numbers count
    // from Pim's arrival.
    int t = ++cutscene_tick;
    if (story_stage == 2) {
        // In stage 2, Pim is turned to face right on every tick.
        facing = 3;
        stage_2_dialogue(t);
    }
    if (story_stage == 3) stage_3_dialogue(t);
    if (story_stage == 4) stage_4_dialogue(t);
}

void cutscene_proc()
{
    // The text colour is read from the bottom-right pixel of the icons sheet.
    text_color = getpixel(icons_bmp, icons_bmp->w - 1, icons_bmp->h - 1);
    bool goal_scene = story_stage >= 2 && story_stage <= 4;
    // In stage 4, stream 2 is only forced before the dialogue starts. Otherwise it would replace
    // music 3, which starts at tick 800.
    bool scene_music = story_stage == 2 || story_stage == 3 || (story_stage == 4 && cutscene_tick == 0);
    if (scene_music && current_stream != 2) play_music(2);
    // The pop-up is kept at zero life throughout the goal scenes.
    if (goal_scene) popup_life = 0;
    if (story_stage == 1) intro_tick();
    if (goal_scene) goal_scene_tick();
}
