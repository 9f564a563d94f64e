// The game tick: title and play controls, the head bob and the balls; and the
// instant shot a held mouse button fires.
#include "sorvel.h"

#include <cmath>
#include <cstdio>

static void play_once(SAMPLE* sample, int speed)
{
    play_sample(sample, 255, 128, speed, 0);
}

// Every ball, dead ones too, turns towards the eye and hops four more times.
static void call_balls()
{
    for (ball* b : ballz) {
        b->heading = atan2(playerz - b->z, playerx - b->x);
        b->phase += 4 * M_PI;
    }
}

static void walk(float speed)
{
    const float a = looky;
    if (key[KEY_LEFT] || key[KEY_A]) {
        playerx += speed * sin(a);
        playerz -= speed * cos(a);
        state = 1;
    }
    if (key[KEY_RIGHT] || key[KEY_D]) {
        playerx -= speed * sin(a);
        playerz += speed * cos(a);
        state = 1;
    }
    if (key[KEY_UP] || key[KEY_W]) {
        playerx += speed * cos(a);
        playerz += speed * sin(a);
        state = 1;
    }
    if (key[KEY_DOWN] || key[KEY_S]) {
        playerx -= speed * cos(a);
        playerz -= speed * sin(a);
        state = 1;
    }
    // Only the arrow keys keep the walking bob.
    if (!key[KEY_UP] && !key[KEY_DOWN]) state = 2;
}

static void play_tick()
{
    if (talking) {
        talk_counter--;
        if (talk_counter <= 0) talk_counter = rand() % 100 + 100;
    }
    if (whistle_timeout) {
        whistle_timeout--;
    } else if (key[KEY_SPACE]) {
        whistle_timeout = 100;
        play_once(whistle, 1000);
        call_balls();
    }
    const float speed = key[KEY_LSHIFT] ? 2.0f : 1.0f;
    get_mouse_mickeys(&mx, &my);
    position_mouse(SCREEN_W / 2, mouse_y);
    update_blood(blood, blood_particles);
    // The screen width in both places: the middle row looks a little upwards.
    lookx = (mouse_y - SCREEN_W / 2) * (M_PI / 2) / (SCREEN_W * 0.5);
    looky += mx * M_PI / (SCREEN_W * 0.5);
    walk(speed);
    if (mouse_b) shoot();
}

static float clamp_to_walls(float v)
{
    if (v > 1950) v = 1950;
    if (v < 50) v = 50;
    return v;
}

void timer_proc()
{
    if (game_state == 1) {
        position_mouse(SCREEN_W / 2, SCREEN_H / 2);
        if (key[KEY_SPACE]) {
            play_once(youknow, 1000);
            game_state = 2;
        }
    } else {
        play_tick();
    }
    if (state == 2) {
        lookf += 0.2f;
        playery = 10 + 0.6 * sin(lookf);
    } else {
        lookf += 0.1f;
        playery = 10 + 2 * sin(lookf);
    }
    playerx = clamp_to_walls(playerx);
    playerz = clamp_to_walls(playerz);
    update_ballz();
}

static double dot(const double* a, const double* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The aim is rounded to floats as the camera's. Each distance is worked out
// in double from the stored floats and rounded once to a float, and the
// `< 10` and `< 300` tests compare that float: a ball near the line or near
// an edge is judged by its distance rounded once, not by the rounding errors
// of a float-by-float sum.
void shoot()
{
    play_once(shot, 1000);
    const double eye[3] = {playerx, playery, playerz};
    const double d[3] = {float(cos(lookx) * cos(looky)), float(-sin(lookx)),
                         float(cos(lookx) * sin(looky))};
    float best = 999999;
    ball* chosen = nullptr;
    for (ball* b : ballz) {
        if (!b->alive) continue;
        const double to_ball[3] = {b->x - eye[0], b->y - eye[1], b->z - eye[2]};
        const double t = dot(d, to_ball) / dot(d, d);
        if (!(t > 0)) continue;
        const double off_line[3] = {b->x - (eye[0] + t * d[0]), b->y - (eye[1] + t * d[1]),
                                    b->z - (eye[2] + t * d[2])};
        const float rdist = float(sqrt(dot(off_line, off_line)));
        if (!(rdist < 10)) continue;
        printf("hit with rdist: %f\n", rdist);
        const float dist = float(sqrt(dot(to_ball, to_ball)));
        if (dist < best) {
            best = dist;
            chosen = b;
        }
    }
    if (chosen && best < 300) {
        printf("Hit at %f %f %f dist: %f\n", chosen->x, chosen->y, chosen->z, best);
        chosen->alive = 0;
        chosen->bleed_timer = 100;
        explode(chosen->particles, blood_particles, chosen->x, chosen->y, chosen->z);
        play_once(slash, 900 + rand() % 200);
        play_once(die[rand() % 8], 1000);
    } else {
        puts("No hit!");
    }
}
