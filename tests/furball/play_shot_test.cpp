// The shot: who is a candidate, who dies, what is printed and drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "play_fixture.h"

namespace {

struct shot_range : ::testing::Test {
    void SetUp() override
    {
        open_play_window();
        park_balls();
        for (ball* b : ballz) b->alive = 0;  // only the balls a case places live
        // The eye at (500, 10, 500) looking along +x exactly.
        playerx = 500;
        playery = 10;
        playerz = 500;
        lookx = 0;
        looky = 0;
    }
    std::string fire()
    {
        testing::internal::CaptureStdout();
        shoot();
        return testing::internal::GetCapturedStdout();
    }
};

struct placed {
    int index;
    float dx, dy, dz;  // from the eye
    int alive;
};

TEST_F(shot_range, BoundaryTable)
{
    struct row {
        const char* what;
        std::vector<placed> balls;
        int killed;  // index, or -1 for none
        int candidates;
    } rows[] = {
        {"exactly 10 from the line is no candidate", {{3, 50, 0, 10, 1}}, -1, 0},
        {"just inside 10 is hit", {{3, 50, 0, 9.99f, 1}}, 3, 1},
        {"below the line counts the same", {{3, 50, -9.99f, 0, 1}}, 3, 1},
        {"behind the eye is never a candidate", {{3, -50, 0, 0, 1}}, -1, 0},
        {"level with the eye (t = 0) is no candidate", {{3, 0, 0, 5, 1}}, -1, 0},
        {"nearest of two dies", {{5, 120, 0, 0, 1}, {9, 80, 0, 0, 1}}, 9, 2},
        {"a tie goes to the lower index", {{12, 100, 0, 5, 1}, {4, 100, 0, -5, 1}}, 4, 2},
        {"300 away is too far", {{3, 300, 0, 0, 1}}, -1, 1},
        {"just under 300 is hit", {{3, 299.9f, 0, 0, 1}}, 3, 1},
        {"a dead ball does not shield", {{2, 50, 0, 0, 0}, {7, 150, 0, 0, 1}}, 7, 1},
        {"the nearest too far spares the rest", {{2, 310, 0, 0, 1}, {7, 400, 0, 0, 1}}, -1, 2},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        SetUp();
        for (const placed& p : r.balls) {
            place_ball(ballz[p.index], playerx + p.dx, playery + p.dy, playerz + p.dz);
            ballz[p.index]->alive = p.alive;
        }
        const std::string out = fire();
        size_t lines = 0;
        for (size_t at = out.find("hit with rdist: "); at != std::string::npos;
             at = out.find("hit with rdist: ", at + 1))
            lines++;
        EXPECT_EQ(lines, size_t(r.candidates)) << out;
        for (const placed& p : r.balls) {
            const ball* b = ballz[p.index];
            const bool dies = p.index == r.killed;
            EXPECT_EQ(b->alive, dies ? 0 : p.alive) << "ball " << p.index;
            EXPECT_EQ(b->bleed_timer, dies ? 100 : 0) << "ball " << p.index;
        }
        if (r.killed < 0) {
            EXPECT_NE(out.find("No hit!\n"), std::string::npos) << out;
            EXPECT_EQ(out.find("Hit at"), std::string::npos) << out;
        } else {
            const ball* b = ballz[r.killed];
            // These balls lie on whole-unit offsets: the distance is exact.
            const double dx = b->x - playerx, dy = b->y - playery, dz = b->z - playerz;
            char line[128];
            snprintf(line, sizeof line, "Hit at %f %f %f dist: %f\n", b->x, b->y, b->z,
                     float(std::sqrt(dx * dx + dy * dy + dz * dz)));
            EXPECT_NE(out.find(line), std::string::npos) << out;
            EXPECT_EQ(out.find("No hit!"), std::string::npos) << out;
            // Candidate lines all come before the outcome.
            EXPECT_LT(out.rfind("hit with rdist"), out.find("Hit at"));
            EXPECT_EQ(b->particles[0].alive, 1);
            EXPECT_EQ(b->particles[blood_particles - 1].position[0], b->x);
        }
    }
}

TEST_F(shot_range, CandidateLinePrintsDistanceFromLine)
{
    place_ball(ballz[0], playerx + 40, playery, playerz + 3);
    EXPECT_NE(fire().find("hit with rdist: 3.000000\n"), std::string::npos);
}

// Both distances are worked out exactly from the stored floats and rounded
// once; rounding every step to a float instead moves a ball near the line or
// near the 10-unit edge. The expected lines were worked out in exact rational
// arithmetic from these floats (the aim's components rounded to floats, the
// square roots to 80 digits), then rounded to the nearest float and printed
// with %f; the float-by-float way gives the values in the comments.
TEST_F(shot_range, DistancesAreExactThenRoundedOnce)
{
    const struct {
        const char* what;
        float x, y, z;
        const char* printed;
    } rows[] = {
        {"off the line by 4.5289560", 1100, 12, 1050,  // 4.528997
         "hit with rdist: 4.528956\nHit at 1100.000000 12.000000 1050.000000 dist: 111.821289\n"},
        {"off the line by 0.0000659", 1087.75830078125f, 10, 1047.9425048828125f,  // 0, 100.000023
         "hit with rdist: 0.000066\nHit at 1087.758301 10.000000 1047.942505 dist: 100.000015\n"},
        {"off the line by 9.9999804", 1191.3218994140625f, 10, 1115.91455078125f,  // 10.000015: missed
         "hit with rdist: 9.999980\nHit at 1191.321899 10.000000 1115.914551 dist: 223.696793\n"},
        {"off the line by 10.0000266", 1021.7636108398438f, 10, 1023.2844848632812f,  // 9.999990: killed
         "No hit!\n"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        SetUp();
        playerx = 1000;
        playerz = 1000;
        looky = 0.5f;
        place_ball(ballz[6], r.x, r.y, r.z);
        ballz[6]->alive = 1;
        EXPECT_EQ(fire(), r.printed);
    }
}

TEST_F(shot_range, AimFollowsPitchAndHeading)
{
    // Looking up 30 degrees and turned a quarter: the line rises along +z.
    lookx = float(-M_PI / 6);
    looky = float(M_PI / 2);
    place_ball(ballz[1], playerx, playery + 50, playerz + 86.6f);
    fire();
    EXPECT_EQ(ballz[1]->alive, 0);
}

TEST_F(shot_range, DrawsOfHitAndMiss)
{
    place_ball(ballz[0], playerx + 50, playery, playerz);
    testing::internal::CaptureStdout();
    EXPECT_EQ(draws_taken(11, shoot), 4 * blood_particles + 2);  // burst, speed, cry
    // The same ball is dead now: the next shot misses and draws nothing.
    EXPECT_EQ(draws_taken(11, shoot), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("No hit!"), std::string::npos);
}

TEST_F(shot_range, HitBallBleedsOntoTheGround)
{
    // The road of one shot: the burst falls over the next ticks and stains
    // the ground map the world pass draws from.
    clear_to_color(ground_bmp, makecol(0, 200, 0));
    ball* b = ballz[0];
    place_ball(b, playerx + 50, playery, playerz);
    testing::internal::CaptureStdout();
    shoot();
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(b->bleed_timer, 100);
    for (int tick = 0; tick < 100; tick++) update_ballz();
    EXPECT_EQ(b->bleed_timer, 0);
    int stained = 0;
    for (int i = 0; i < ground_bmp->w; i++)
        for (int j = 0; j < ground_bmp->h; j++) {
            const int c = getpixel(ground_bmp, i, j);
            if (getg(c) == 200) continue;
            stained++;
            EXPECT_GT(getr(c), 0);
            EXPECT_LT(getg(c), 200);
        }
    EXPECT_GT(stained, 0);
    clear_to_color(ground_bmp, makecol(0, 200, 0));
}

}  // namespace
