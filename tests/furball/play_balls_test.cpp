// The balls: creation with its eight draws a ball, and the hopping walk.
#include <gtest/gtest.h>

#include <cmath>

#include "play_fixture.h"

namespace {

// Each test starts from fresh models of 512 grid points for both kinds and an emptied ballz.
struct ball_models : ::testing::Test {
    void SetUp() override
    {
        open_play_window();
        casual_furball = make_model(casual_points_per_grid_point * 512, GL_POINTS);
        ultimate_furball = make_model(2 * ultimate_segments_per_hair * 512, GL_LINES);
        for (ball*& b : ballz) b = nullptr;
    }
};

TEST_F(ball_models, CreateBallzTakesEightDrawsPerBallInOrder)
{
    const unsigned seed = 4242;
    testing::internal::CaptureStdout();
    // draws_taken replays the seed's rand() sequence, so this counts exactly the draws
    // create_ballz took: eight per ball.
    EXPECT_EQ(draws_taken(seed, create_ballz), 8 * ball_count);
    const std::string out = testing::internal::GetCapturedStdout();

    int ultimates = 0;
    for (int i = 0; i < ball_count; i++) {
        const ball* b = ballz[i];
        // Draw 8i picks the kind: when ultimate_share is set, a ball is ultimate if the low three
        // bits are zero, about one in eight.
        const bool ultimate = ultimate_share && (nth_rand(seed, 8 * i) & 7) == 0;
        ultimates += ultimate;
        SCOPED_TRACE(i);
        EXPECT_EQ(b->ultimate, ultimate ? 1.0f : 0.0f);
        EXPECT_EQ(b->model, ultimate ? ultimate_furball : casual_furball);
        EXPECT_EQ(b->mesh->count, b->model->count);
        EXPECT_EQ(b->mesh->primitive, b->model->primitive);
        // The mesh has its own vertex array rather than sharing the model's, though its count and
        // primitive match.
        EXPECT_NE(b->mesh->vertices, b->model->vertices);
        // Draws 8i+1 and 8i+3 give red and blue in [0, 1); blue is stored at a quarter. Draw 8i+2
        // is taken but not checked here.
        const float red = (nth_rand(seed, 8 * i + 1) % 256) / 256.0f;
        const float blue = (nth_rand(seed, 8 * i + 3) % 256) / 256.0f;
        EXPECT_FLOAT_EQ(b->mesh->colors[0][0], red);
        EXPECT_FLOAT_EQ(b->mesh->colors[0][2], 0.25f * blue);
        // Draws 8i+4 and 8i+5 place the ball over 0..2000; for example a draw of 1536 gives 512 /
        // 1024 * 2000 = 1000.
        EXPECT_FLOAT_EQ(b->x, (nth_rand(seed, 8 * i + 4) % 1024) / 1024.0f * 2000);
        EXPECT_FLOAT_EQ(b->z, (nth_rand(seed, 8 * i + 5) % 1024) / 1024.0f * 2000);
        EXPECT_EQ(b->y, 10.0f);
        EXPECT_EQ(b->trail[trail_length - 1][1], 10.0f);
        // Draw 8i+6 gives a phase speed in [0.05, 0.2); ultimate balls move at a fifth of it.
        const double speed = (nth_rand(seed, 8 * i + 6) % 256) / 256.0 * 0.15 + 0.05;
        EXPECT_FLOAT_EQ(b->phase_speed, ultimate ? speed * 0.2 : speed);
        // Draw 8i+7 gives the size: ultimate scale falls in [1, 4) and casual scale in [0.2,
        // 0.35).
        const double size = (nth_rand(seed, 8 * i + 7) % 256) / 256.0;
        EXPECT_FLOAT_EQ(b->scale, ultimate ? size * 3 + 1 : size * 0.15 + 0.2);
        EXPECT_EQ(b->phase, 0.0f);
        EXPECT_EQ(b->alive, 1);
        EXPECT_EQ(b->bleed_timer, 0);
        EXPECT_EQ(b->grid_size, 8);
    }
    // Loose bounds around ball_count / 8 leave room for the seed's spread.
    EXPECT_GT(ultimates, 40);  // about one in eight
    EXPECT_LT(ultimates, 130);

    // Only ball 8 is printed, with its mesh's whole address.
    char line[64];
    // %08 with PRIxPTR pads to at least eight hex digits and prints the whole pointer. The
    // expected output is exactly this one line, so no other ball may print.
    snprintf(line, sizeof line, "mine is %08" PRIxPTR "!\n",
             reinterpret_cast<uintptr_t>(ballz[8]->mesh));
    EXPECT_EQ(out, line);
}

TEST_F(ball_models, FirstTickStartsEveryCourseWithFourDrawsPerBall)
{
    // Seeding first makes the created balls repeatable. Each starts at phase 0, so the first
    // update must start a course for every ball.
    srand(7);
    testing::internal::CaptureStdout();
    create_ballz();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(draws_taken(99, update_ballz), 4 * ball_count);
    for (const ball* b : ballz) {
        // The new phase is 2 pi or 3 pi, chosen by the parity of the course's first draw.
        EXPECT_TRUE(std::fabs(b->phase - 2 * M_PI) < 1e-5 || std::fabs(b->phase - 3 * M_PI) < 1e-5)
            << b->phase;
        EXPECT_GE(b->hop_height, 10.0f);
        EXPECT_LT(b->hop_height, 50.0f);
        EXPECT_GE(b->speed, 0.0f);
        EXPECT_LT(b->speed, 1.5f);
        // The rest height is 8 * scale for a casual ball and scale for an ultimate one; the hop
        // adds |sin(phase)| * hop_height.
        const float base = b->ultimate == 0 ? 8 * b->scale : b->scale;
        EXPECT_FLOAT_EQ(b->y, base + std::fabs(std::sin(b->phase) * b->hop_height));
        EXPECT_EQ(b->trail[0][1], b->y);
        // One tick shifts the trail once: entry 0 holds the new height and entry 1 still holds the
        // spawn height.
        EXPECT_EQ(b->trail[1][1], 10.0f);  // the spawn height, not yet shifted out
    }
}

// park_balls leaves every other ball on a course that never ends, so only b can take draws.
struct ball_walk : ::testing::Test {
    ball* b = nullptr;
    void SetUp() override
    {
        open_play_window();
        b = park_balls();
    }
};

TEST_F(ball_walk, CourseAndEdgeTable)
{
    struct row {
        const char* what;
        float x, phase, phase_speed, heading, speed;
        int draws;
        float expect_x;
    } rows[] = {
        {"phase reaching exactly 0 starts a course", 1000, 0.5f, 0.5f, 0, 0, 4, -1},
        {"phase just above 0 keeps the course", 1000, 0.5f, 0.25f, 0, 0, 0, 1000},
        {"half a unit short of the edge ends on it", 1999.5f, 10, 0.1f, 0, 1, 0, 2000},
        {"the far side clamps to 0", 0.5f, 10, 0.1f, float(M_PI), 1, 0, 0},
        {"already on the edge slides nowhere", 2000, 10, 0.1f, 0, 1.5f, 0, 2000},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        // Re-parks all balls each row, since the previous row changed b's phase, heading and
        // speed.
        park_balls();
        place_ball(b, r.x, 10, 500);
        b->phase = r.phase;
        b->phase_speed = r.phase_speed;
        b->heading = r.heading;
        b->speed = r.speed;
        // Four draws mean a course started; zero means phase minus phase speed stayed above 0.
        EXPECT_EQ(draws_taken(5, update_ballz), r.draws);
        if (r.draws == 0) {  // the course kept its heading and speed
            // Heading 0 moves +x by speed: 1999.5 + 1 clamps to 2000. Heading pi from 0.5 would
            // reach -0.5 and clamps to 0.
            EXPECT_NEAR(b->x, r.expect_x, 1e-4);
            EXPECT_NEAR(b->z, 500, 1e-3);
        } else {
            EXPECT_TRUE(b->phase == float(2 * M_PI) || b->phase == float(3 * M_PI));
        }
    }
}

TEST_F(ball_walk, NewCourseTakesPhaseSpeedHeadingAndHopHeightFromItsFourDrawsInOrder)
{
    // Only ball 0 runs out of phase; the parked balls draw nothing.
    for (unsigned seed : {3u, 17u, 250u}) {
        SCOPED_TRACE(seed);
        park_balls();
        place_ball(b, 1000, 10, 1000);
        // Phase 0 minus 0.1 drops below 0 and starts a course; nth_rand replays the same four
        // draws from the seed.
        b->phase = 0;
        b->phase_speed = 0.1f;
        srand(seed);
        update_ballz();
        const int d[4] = {nth_rand(seed, 0), nth_rand(seed, 1), nth_rand(seed, 2), nth_rand(seed, 3)};
        const float speed = (d[1] % 256) / 256.0 * 1.5;
        const float heading = (d[2] % 256) / 256.0 * 2 * M_PI;
        // d[0] % 2 picks 2 pi or 3 pi, d[1] the speed in [0, 1.5), d[2] the heading in [0, 2 pi)
        // and d[3] the hop height in [10, 50).
        EXPECT_FLOAT_EQ(b->phase, float((d[0] % 2 + 2) * M_PI));
        EXPECT_FLOAT_EQ(b->speed, speed);
        EXPECT_FLOAT_EQ(b->heading, heading);
        EXPECT_FLOAT_EQ(b->hop_height, (d[3] % 256) / 256.0 * 40 + 10);
        // The first step of the course already follows the new heading and speed.
        EXPECT_NEAR(b->x, 1000 + std::cos(heading) * speed, 1e-3);
        EXPECT_NEAR(b->z, 1000 + std::sin(heading) * speed, 1e-3);
    }
}

TEST_F(ball_walk, HopHeightAndTrail)
{
    place_ball(b, 1000, 10, 1000);
    b->phase = 10;
    b->phase_speed = 0.3f;
    b->hop_height = 20;
    b->speed = 1;
    b->heading = float(M_PI / 2);
    b->scale = 0.25f;
    // Heading pi/2 at speed 1 moves z up by 1 per tick; trail_length + 1 ticks also shift the
    // oldest entry out once.
    for (int tick = 1; tick <= trail_length + 1; tick++) {
        update_ballz();
        EXPECT_FLOAT_EQ(b->y, 8 * 0.25f + std::fabs(std::sin(b->phase) * 20));
        EXPECT_FLOAT_EQ(b->z, 1000 + tick);
        for (int k = 0; k < trail_length; k++) {
            // Entries not yet shifted in hold the spawn position.
            const float z = k < tick ? 1000 + tick - k : 1000;
            EXPECT_FLOAT_EQ(b->trail[k][2], z) << "tick " << tick << " entry " << k;
        }
    }
    // An ultimate ball rests one scale above the ground instead of eight.
    b->ultimate = 1;
    // Scale 2 with ultimate set gives a rest height of 2, not 16.
    b->scale = 2;
    update_ballz();
    EXPECT_FLOAT_EQ(b->y, 2 + std::fabs(std::sin(b->phase) * 20));
}

// With bleed_timer 3 over five ticks, the particles move only three times. Their height gains 1,
// 0.4 and -0.2, an upward speed of 1 losing 0.6 a move, and then stays still while the timer sits
// at 0.
TEST_F(ball_walk, DeadBallBleedsForItsTimerThenRests)
{
    place_ball(b, 1000, 10, 1000);
    b->alive = 0;
    b->bleed_timer = 3;
    for (particle& p : b->particles) p = particle{{1000, 5000, 1000}, {1, 0, 0}, {0, 1, 0}, 1};
    for (int tick = 0; tick < 5; tick++) update_ballz();
    EXPECT_EQ(b->bleed_timer, 0);
    // Neither the dead ball's position nor its trail changes.
    EXPECT_EQ(b->x, 1000);  // a dead ball does not move
    EXPECT_EQ(b->trail[0][0], 1000);
    for (const particle& p : b->particles) {
        EXPECT_FLOAT_EQ(p.position[1], 5000 + 1 + 0.4f + -0.2f);  // three moves only
        EXPECT_EQ(p.alive, 1);
    }
}

}  // namespace
