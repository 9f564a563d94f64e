/*
 * Prepares the process for a game's own start-up and reads back what it set. enter_game_place
 * starts a private Xvfb, points HOME at a silent home and changes into the asset directory.
 * ticks_per_second finds the game's timer in Allegro's internal timer queue.
 * expect_own_repeating_textures checks texture wrap settings in the current GL context.
 */
#include "game_startup.h"

#include <allegro.h>
#include <allegro/internal/aintern.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <set>
#include <stdexcept>

#include "harness.h"

void enter_game_place(const std::string& game_assets)
{
    static xvfb server;
    // The server is static, so a second call finds its pid already set and throws.
    if (server.pid > 0) throw std::logic_error("a game's place is entered once per process");
    server = start_xvfb();
    // Registered before Allegro's own exit handler, so it runs after it.
    atexit([] { stop_xvfb(server); });
    setenv("HOME", make_silent_home(make_temp_dir(game_assets + "_startup")).c_str(), 1);
    if (chdir(game_asset_dir(game_assets).c_str()) != 0)
        throw std::runtime_error("no asset directory for " + game_assets);
}

double ticks_per_second(void (*proc)(), const std::atomic<int>& tim)
{
    long speed = 0;
    for (int i = 0; i < MAX_TIMERS; i++)
        if (_timer_queue[i].proc == proc) speed = _timer_queue[i].speed;
    const int before = tim;
    // This waits up to 30 s, in rests of 10 ms, for the counter to move, which shows the timer
    // really runs.
    for (int waited = 0; waited < 30000 && tim == before; waited += 10) rest(10);
    return speed > 0 && tim != before ? double(TIMERS_PER_SECOND) / double(speed) : 0;
}

void expect_own_repeating_textures(std::initializer_list<GLuint> textures)
{
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    std::set<GLuint> seen;
    for (GLuint texture : textures) {
        EXPECT_NE(texture, 0u) << "a picture did not load";
        EXPECT_TRUE(seen.insert(texture).second) << "texture " << texture << " twice";
        GLint s = 0, t = 0;
        glBindTexture(GL_TEXTURE_2D, texture);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &s);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &t);
        EXPECT_EQ(s, GL_REPEAT) << "texture " << texture;
        EXPECT_EQ(t, GL_REPEAT) << "texture " << texture;
    }
    // The texture that was bound before is restored, so checking leaves the GL binding as it was
    // found.
    glBindTexture(GL_TEXTURE_2D, bound);
}
