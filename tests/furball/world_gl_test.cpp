// Start-up generation of the world from the shipped assets in a real GL
// context: scenery clouds and grass are uploaded into buffer objects, the
// ball models stay in client memory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "gl_window.h"
#include "sorvel.h"

namespace {

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace

TEST(world_gl, GenerationUploadsSceneryAndGrassAndKeepsBallModelsInClientMemory)
{
    open_gl_window();
    ASSERT_FALSE(HasFatalFailure());
    const std::string dir = make_temp_dir("furball_world_gl");
    copy_game_assets("furball", dir);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    testing::internal::CaptureStdout();
    generate_stuff();
    fflush(stdout);
    const std::vector<std::string> out = lines_of(testing::internal::GetCapturedStdout());

    buffer* uploaded[] = {tall_tree, withered_bush, cactus, palm,   stick,
                          pine,      hut,           fence,  church, brickhouse};
    std::vector<int> counts;
    for (buffer* b : uploaded) {
        ASSERT_TRUE(b);
        EXPECT_EQ(b->in_vbo, 1);
        EXPECT_EQ(b->vertices, nullptr);
        EXPECT_EQ(b->colors, nullptr);
        EXPECT_NE(b->vertex_buffer_id, 0u);
        EXPECT_NE(b->color_buffer_id, b->vertex_buffer_id);
        EXPECT_GT(b->count, 0);
        counts.push_back(b->count);
    }
    ASSERT_TRUE(grass);
    EXPECT_EQ(grass->in_vbo, 1);
    EXPECT_EQ(grass->vertices, nullptr);
    counts.push_back(grass->count);
    for (buffer* model : {ultimate_furball, casual_furball}) {
        ASSERT_TRUE(model);
        EXPECT_EQ(model->in_vbo, 0);
        EXPECT_NE(model->vertices, nullptr);
        EXPECT_NE(model->colors, nullptr);
    }
    EXPECT_EQ(ultimate_furball->count, 4096);
    EXPECT_EQ(casual_furball->count, 2048);
    ASSERT_TRUE(ground_bmp);
    EXPECT_GE(ground_bmp->w, 128);
    EXPECT_GT(num_ents, 100);
    EXPECT_LE(num_ents, max_ents);

    // One upload group per scenery cloud and one for the grass, in the
    // order of generation, each with the buffer's own count.
    std::vector<int> vboized;
    for (size_t n = 0; n < out.size(); n++) {
        int elements = 0;
        if (sscanf(out[n].c_str(), "Vboizing buffer with %d elements", &elements) != 1) continue;
        vboized.push_back(elements);
        ASSERT_LT(n + 2, out.size());
        EXPECT_EQ(out[n + 1], "Removing arrays...");
        EXPECT_EQ(out[n + 2], "Done!");
    }
    EXPECT_EQ(vboized, counts);
    EXPECT_EQ(chdir("/"), 0);
    remove_tree(dir);
}
