/*
 * Advances the game one 30 Hz step: the intro orbit until space is pressed, then play, which
 * turns, moves and bobs the player, lifts them onto the heap, tilts the view, keeps them inside
 * the fence and moves the shot before testing it against the target.
 */
#include <allegro.h>

#include <cmath>

#include "fsound.h"
#include "haysearch.h"

static void intro_tick()
{
    // At 0.02 radians a tick, one orbit of radius 100 round the field's centre takes about 314
    // ticks, roughly ten seconds.
    intro_angle = float(intro_angle + 0.02);
    playerx = float(100 + 100 * cos(intro_angle));
    playery = 100;
    playerz = float(100 + 100 * sin(intro_angle));
    lookx = 0.7853982f;
    looky = float(intro_angle + M_PI);
    if (key[KEY_SPACE]) {
        FSOUND_Stream_Stop(intro_stream);
        FSOUND_Stream_Play(0, theme_stream);
        in_intro = 0;
    }
}

static void clamp_to_fence(float& v)
{
    if (v > 195) v = 195;
    if (v < 5) v = 5;
}

static void play_tick()
{
    if (key[KEY_LEFT]) looky = float(looky - 0.1);
    if (key[KEY_RIGHT]) looky = float(looky + 0.1);
    if (key[KEY_UP]) {
        playerx = float(playerx + cos(looky));
        playerz = float(playerz + sin(looky));
        state = 1;
    }
    if (key[KEY_DOWN]) {
        playerx = float(playerx - cos(looky));
        playerz = float(playerz - sin(looky));
        state = 1;
    }
    // Both arrows at once give state 1 with the moves cancelling; neither gives 2, so state 0
    // lasts only until the first play tick.
    if (!key[KEY_UP] && !key[KEY_DOWN]) state = 2;

    // The bob's phase runs on across changes between walking and standing.
    if (state == 1) {
        lookf = float(lookf + 0.2);
        playery = float(10 + 10.0 / 3 * sin(lookf));
    } else if (state == 2) {
        lookf = float(lookf + 0.1);
        playery = float(10 + sin(lookf));
    }
    if (playerx > 0 && playerx < 200 && playerz > 0 && playerz < 200)
        playery = float(playery + heap_height(playerx, playerz));

    // Whole steps with no clamp: the pitch rests at the first value past a limit.
    if (key[KEY_SPACE]) {
        // From 0, eight held ticks reach about 0.8, just past pi/4.
        if (lookx < M_PI / 4) lookx = float(lookx + 0.1);
    } else if (lookx > 0) {
        lookx = float(lookx - 0.2);
    }

    // Inside the fence; the height stays the one computed before the clamp.
    clamp_to_fence(playerx);
    clamp_to_fence(playerz);

    for (int i = 0; i < 3; i++) shot_pos[i] = float(double(shot_pos[i]) + shot_vel[i]);
    check_hit();
}

void timer_proc()
{
    if (in_intro) intro_tick();
    else play_tick();
}

void check_hit()
{
    double d2 = 0;
    for (int i = 0; i < 3; i++) {
        double m = (double(target[0][i]) + target[1][i]) / 2;
        d2 += (shot_pos[i] - m) * (shot_pos[i] - m);
    }
    // The shot moves in whole velocity steps, so it counts only where a tick leaves it within 10
    // of the midpoint.
    if (float(sqrt(d2)) < 10) {
        won = 1;
        FSOUND_Stream_Stop(theme_stream);
        FSOUND_Stream_Play(0, outro_stream);
    }
}
