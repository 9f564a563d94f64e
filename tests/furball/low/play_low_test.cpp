// The low-detail balls: every one casual though the kind is still drawn, and
// the shorter cull distance and wider lines after the ball pass.
#include <gtest/gtest.h>

#include "play_fixture.h"

namespace {

struct low_balls : ::testing::Test {
    void SetUp() override { open_play_window(); }
};

TEST_F(low_balls, EveryBallCasualWithEightDrawsEach)
{
    casual_furball = make_model(casual_points_per_grid_point * 512, GL_POINTS);
    ultimate_furball = make_model(2 * ultimate_segments_per_hair * 512, GL_LINES);
    for (ball*& b : ballz) b = nullptr;
    const unsigned seed = 1234;
    testing::internal::CaptureStdout();
    EXPECT_EQ(draws_taken(seed, create_ballz), 8 * ball_count);
    testing::internal::GetCapturedStdout();
    int would_be_ultimate = 0;
    for (int i = 0; i < ball_count; i++) {
        const ball* b = ballz[i];
        would_be_ultimate += (nth_rand(seed, 8 * i) & 7) == 0;
        EXPECT_EQ(b->ultimate, 0.0f);
        EXPECT_EQ(b->model, casual_furball);
        EXPECT_EQ(b->mesh->count, 512);
        // The draws after the ignored first one keep their places.
        EXPECT_FLOAT_EQ(b->x, (nth_rand(seed, 8 * i + 4) % 1024) / 1024.0f * 2000);
        EXPECT_FLOAT_EQ(b->scale, (nth_rand(seed, 8 * i + 7) % 256) / 256.0 * 0.15 + 0.2);
    }
    EXPECT_GT(would_be_ultimate, 0);  // the seed would have made ultimate balls
}

TEST_F(low_balls, CullBoundaryAndLineWidthAfterTheBalls)
{
    park_balls();
    for (ball* b : ballz) b->alive = 0;
    playerx = 0;
    playery = 10;
    playerz = 0;
    ball* b = ballz[0];
    place_ball(b, 500, 10, 0);  // squared distance exactly 250000
    glPointSize(7);
    draw_furball(b);
    float size = 0;
    glGetFloatv(GL_POINT_SIZE, &size);
    EXPECT_EQ(size, 7.0f);
    place_ball(b, 499.99f, 10, 0);
    draw_furball(b);
    glGetFloatv(GL_POINT_SIZE, &size);
    EXPECT_NE(size, 7.0f);

    // The first frame's grass is drawn 12 wide (start-up), every later one 24.
    glLineWidth(12);
    draw();
    float width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 24.0f);
}

}  // namespace
