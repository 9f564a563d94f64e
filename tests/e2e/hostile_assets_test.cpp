// A hostile file in place of a shipped asset: the game prints one line naming
// the file and exits with status 1, never a crash or a hang; the platform
// game's optional font and award picture are reported and it runs on.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "harness.h"

namespace {

typedef std::vector<unsigned char> bytes;

// Writes v little-endian into the four bytes from at, so for example 54 at 10 gives 54, 0, 0, 0; b
// must already hold at + 4 bytes.
void put32(bytes& b, size_t at, unsigned v)
{
    for (int i = 0; i < 4; ++i) b[at + i] = v >> (8 * i) & 255;
}

// BMP header claiming w x h 24-bit pixels, with no pixel data after it.
bytes bmp_header(int w, int h, int bits, int compression)
{
    // Lays out the 14-byte file header and the 40-byte info header: pixel data offset 54 at 10,
    // info size 40 at 14, width and height at 18 and 22, one plane at 26, bit count at 28 and
    // compression at 30.
    bytes b(54);
    b[0] = 'B', b[1] = 'M';
    put32(b, 10, 54);
    put32(b, 14, 40);
    put32(b, 18, w);
    put32(b, 22, h);
    b[26] = 1, b[28] = bits;
    put32(b, 30, compression);
    return b;
}

// A valid 8 x 8 black 24-bit BMP: a picture, but no font glyph box.
bytes black_bmp()
{
    bytes b = bmp_header(8, 8, 24, 0);
    // Adds 8 * 8 * 3 = 192 zero bytes; a 24-byte row is already a multiple of four, so no padding
    // is needed and the file is 246 bytes.
    b.resize(54 + 8 * 8 * 3);
    return b;
}

bytes wav_header(unsigned rate, unsigned data_length)
{
    // A 44-byte PCM header for mono 16-bit sound: format 1 at 20, one channel at 22, block align 2
    // and byte rate rate * 2, with data_length claimed but no samples following it.
    bytes b(44);
    const char* tags[] = {"RIFF", "WAVE", "fmt ", "data"};
    const int at[] = {0, 8, 12, 36};
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k) b[at[i] + k] = tags[i][k];
    put32(b, 4, 36 + data_length);
    put32(b, 16, 16);
    b[20] = 1, b[22] = 1, b[32] = 2, b[34] = 16;
    put32(b, 24, rate);
    put32(b, 28, rate * 2);
    put32(b, 40, data_length);
    return b;
}

bytes tga_palette()  // colour-mapped, 15-bit entries
{
    // An 18-byte TGA header for a colour-mapped 16 x 16 picture with 8-bit indices and a 200-entry
    // map of 15-bit entries, followed by 600 zero bytes.
    bytes b(18 + 3 * 200);
    b[1] = 1, b[2] = 1, b[5] = 200, b[7] = 15, b[12] = 16, b[14] = 16, b[16] = 8;
    return b;
}

bytes tga_huge()  // 19 bytes claiming 16384 x 16384
{
    // The high bytes 0x40 make width and height 0x4000 = 16384; type 2 is true colour at 32 bits,
    // yet only one byte follows the header.
    bytes b(19);
    b[2] = 2, b[13] = 0x40, b[15] = 0x40, b[16] = 32;
    return b;
}

bytes random_bytes(size_t n)
{
    // The fixed seed gives every run the same bytes, so a failure can be repeated.
    srand(99);
    bytes b(n);
    for (auto& c : b) c = rand() & 255;
    return b;
}

// Whatever stands at the asset's path: a written file, a named pipe, or a directory.
enum class kind { file, fifo, directory };

struct hostile_case {
    const char* name;     // test name
    const char* program;
    const char* assets;   // generated asset directory
    const char* file;     // the asset replaced
    bytes data;
    kind k;
    bool runs_on;         // an optional file: the game goes on without it
};

std::vector<hostile_case> cases()
{
    // Each name serves both as the test name and as the prefix of its temporary directory.
    return {
        {"furball_rle_silhouette", "furball_game", "furball", "palm.bmp", bmp_header(16, 16, 8, 1), kind::file, false},
        {"furball_huge_map", "furball_game", "furball", "entitymap.bmp", bmp_header(65536, 65536, 24, 0), kind::file, false},
        {"furball_palette_title", "furball_game", "furball", "start.tga", tga_palette(), kind::file, false},
        {"furball_fifo_counter", "furball_game", "furball", "nums.tga", {}, kind::fifo, false},
        {"furball_zero_frequency", "furball_game", "furball", "shoot.wav", wav_header(0, 0), kind::file, false},
        {"furball_directory_cry", "furball_game", "furball", "die3.wav", {}, kind::directory, false},
        {"lowdetail_lying_wav", "furball_game_lowdetail", "furball", "theme.wav", wav_header(22050, 0x7ffffffe), kind::file, false},
        {"haysearch_huge_cloud", "haysearch_game", "haysearch", "clouda.tga", tga_huge(), kind::file, false},
        {"haysearch_random_music", "haysearch_game", "haysearch", "theme.mp3", random_bytes(4000), kind::file, false},
        {"haysearch_empty_music", "haysearch_game", "haysearch", "outro.mp3", {}, kind::file, false},
        {"platform_truncated_tiles", "platform_game", "platformer", "tiles.bmp", bmp_header(64, 64, 24, 0), kind::file, false},
        {"platform_lying_sample", "platform_game", "platformer", "coin.wav", wav_header(44100, 0x7ffffffe), kind::file, false},
        {"platform_wav_as_music", "platform_game", "platformer", "bgm.mp3", wav_header(44100, 0), kind::file, false},
        {"platform_font_without_boxes", "platform_game", "platformer", "font.bmp", black_bmp(), kind::file, true},
        {"platform_random_font", "platform_game", "platformer", "font.bmp", random_bytes(3000), kind::file, true},
        {"platform_rle_award", "platform_game", "platformer", "peanut.bmp", bmp_header(16, 16, 8, 1), kind::file, true},
    };
}

// Lets gtest describe a case in words instead of dumping its bytes.
void PrintTo(const hostile_case& c, std::ostream* os) { *os << c.program << " with a bad " << c.file; }

// Waits until the file holds text; false on timeout.
bool wait_for_text(const std::string& file, const std::string& text, double timeout_seconds)
{
    // t counts the sleeps rather than wall time, so the real wait is longer by however long the
    // reads take.
    for (double t = 0; t < timeout_seconds; t += 0.2) {
        if (read_file(file).find(text) != std::string::npos) return true;
        sleep_seconds(0.2);
    }
    return false;
}

struct hostile_assets : testing::TestWithParam<hostile_case> {};

TEST_P(hostile_assets, game_names_the_file_and_ends_or_runs_on)
{
    const hostile_case& c = GetParam();
    std::string program = game_binary(c.program);
    if (access(program.c_str(), X_OK) != 0) GTEST_SKIP() << c.program << " is not built";
    xvfb x = start_xvfb();
    std::string dir = make_temp_dir(c.name);
    copy_game_assets(c.assets, dir);
    std::string path = dir + "/" + c.file;
    // The shipped asset is removed first, since mkfifo and mkdir fail on an existing path.
    unlink(path.c_str());
    if (c.k == kind::file) {
        FILE* f = fopen(path.c_str(), "wb");
        ASSERT_TRUE(f);
        fwrite(c.data.data(), 1, c.data.size(), f);
        fclose(f);
    }
    // A blocking open of this pipe for reading waits for a writer that never comes, so the game
    // has to cope without hanging start-up.
    if (c.k == kind::fifo) {
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    }
    if (c.k == kind::directory) {
        ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
    }
    std::string home = make_silent_home(dir);
    game_process g = start_game(program, dir, {"DISPLAY=" + x.display, "HOME=" + home});
    if (c.runs_on) {
        // Reported as it is loaded; then its loop runs and draws.
        EXPECT_TRUE(wait_for_text(g.err_file, std::string(c.file) + ": ", 30));
        EXPECT_TRUE(wait_for_frame(x.display, 30));
        EXPECT_TRUE(game_running(g)) << read_file(g.err_file);
        wait_game(g, 0);
    } else {
        // 1 means a plain exit; a kill or a hang is reported by wait_game_end as a negative code
        // instead.
        EXPECT_EQ(wait_game_end(g), 1) << read_file(g.err_file);
    }
    std::string err = read_file(g.err_file);
    // Checked in both branches: the error output must name the replaced file, followed by ": ".
    EXPECT_NE(err.find(std::string(c.file) + ": "), std::string::npos) << err;
    stop_xvfb(x);
    remove_tree(dir);
}

INSTANTIATE_TEST_SUITE_P(all, hostile_assets, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<hostile_case>& i) { return std::string(i.param.name); });

}  // namespace
