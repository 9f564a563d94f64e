// The checked asset loaders: hostile files are refused with a message naming
// them, every generated asset passes, and a valid file loads exactly as the
// plain library call loads it.
#include <gtest/gtest.h>

#include "asset_check.h"
#include "bmp_bytes.h"
#include "harness.h"

#include <SOIL/SOIL.h>
#include <alleggl.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

// Allegro with a 640x480 OpenGL window on a private X server, for the whole
// program: textures need a GL context, and loaded bitmaps take its depth.
struct allegro_environment : testing::Environment {
    xvfb x;
    void SetUp() override
    {
        x = start_xvfb();
        ASSERT_EQ(allegro_init(), 0);
        install_allegro_gl();
        allegro_gl_clear_settings();
        allegro_gl_set(AGL_COLOR_DEPTH, 32);
        allegro_gl_set(AGL_WINDOWED, TRUE);
        allegro_gl_set(AGL_DOUBLEBUFFER, 1);
        allegro_gl_set(AGL_SUGGEST, AGL_COLOR_DEPTH | AGL_WINDOWED | AGL_DOUBLEBUFFER);
        ASSERT_EQ(set_gfx_mode(GFX_OPENGL, 640, 480, 0, 0), 0) << allegro_error;
    }
    void TearDown() override
    {
        allegro_exit();
        stop_xvfb(x);
    }
};
static testing::Environment* const environment = testing::AddGlobalTestEnvironment(new allegro_environment);

static unsigned u16_at(const bytes& b, size_t at) { return b[at] | b[at + 1] << 8; }
static uint32_t u32_at(const bytes& b, size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}

static bytes inserted(bytes b, size_t at, const bytes& part)
{
    b.insert(b.begin() + at, part.begin(), part.end());
    return b;
}

static uint32_t pattern(int x, int y) { return uint32_t(x * 37 + y * 101) * 0x9e3779b1u >> 8; }

static bytes make_tga(int w, int h, int bits)
{
    bytes b(18 + size_t(w) * h * bits / 8);
    b[2] = bits == 8 ? 3 : 2;
    put16(b, 12, w);
    put16(b, 14, h);
    b[16] = bits;
    b[17] = bits == 32 ? 0x28 : 0x20;
    for (size_t i = 18; i < b.size(); ++i) b[i] = (i * 7919) >> 3 & 255;
    return b;
}


// The sub-format of an extensible format chunk, as its 16 bytes stand.
using sub_format = std::array<unsigned char, 16>;
static const sub_format pcm_guid = {1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xaa, 0, 0x38, 0x9b, 0x71};
static const sub_format ieee_float_guid = {3, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xaa, 0, 0x38, 0x9b, 0x71};

// A plain file (12-byte header, "fmt " of 16 bytes at 12, "data" at 36)
// with its format chunk rewritten in the extensible form of 40 bytes.
static bytes extensible(const bytes& plain, const sub_format& sub, unsigned valid_bits)
{
    bytes b = plain;
    b.insert(b.begin() + 36, 24, 0);
    put32(b, 4, u32_at(plain, 4) + 24);
    put32(b, 16, 40);
    put16(b, 20, 0xfffe);
    put16(b, 36, 22);  // bytes of extension
    put16(b, 38, valid_bits);
    put32(b, 40, 1);  // channel mask: front left, as a channel split off a stereo file
    std::copy(sub.begin(), sub.end(), b.begin() + 44);
    return b;
}

// MPEG-1 layer III frames at 128 kbit/s, 44.1 kHz: 417 bytes without padding.
static bytes make_mp3(int frames, bool id3)
{
    bytes b;
    if (id3) b = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 20}, b.resize(30);
    for (int i = 0; i < frames; ++i) {
        size_t at = b.size();
        b.resize(at + 417);
        b[at] = 0xff, b[at + 1] = 0xfb, b[at + 2] = 0x90, b[at + 3] = 0x00;
    }
    return b;
}

static bytes random_bytes(size_t n)
{
    srand(1234);
    bytes b(n);
    for (auto& c : b) c = rand() & 255;
    return b;
}

static std::string temp_dir;

struct asset_check : testing::Test {
    void SetUp() override { temp_dir = make_temp_dir("asset_check"); }
    void TearDown() override { remove_tree(temp_dir); }
};

static std::string write_file(const std::string& name, const bytes& b)
{
    std::string path = temp_dir + "/" + name;
    write_bytes(path, b);
    return path;
}

enum class kind { file, fifo, directory, missing };
struct hostile {
    std::string what;
    bytes data;
    kind k = kind::file;
};

// The cases every format shares: no usable file at all, or the wrong bytes.
static std::vector<hostile> common_cases(const bytes& other_format)
{
    return {{"empty file", {}},
            {"random bytes", random_bytes(5000)},
            {"another format", other_format},
            {"fifo", {}, kind::fifo},
            {"directory", {}, kind::directory},
            {"missing", {}, kind::missing}};
}

// Puts each case in place under the asset's own name and runs the loader;
// each must fail, with stderr (or the reason) naming the file, and no crash.
static void expect_refused(const std::vector<hostile>& cases, const char* extension,
                           const std::function<bool(const std::string&, std::string&)>& load)
{
    int n = 0;
    for (const hostile& c : cases) {
        std::string path = temp_dir + "/case" + std::to_string(n++) + extension;
        if (c.k == kind::file) write_file(path.substr(temp_dir.size() + 1), c.data);
        if (c.k == kind::fifo) {
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        }
        if (c.k == kind::directory) {
            ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
        }
        testing::internal::CaptureStderr();
        std::string message;
        bool loaded = load(path, message);
        message += testing::internal::GetCapturedStderr();
        EXPECT_FALSE(loaded) << c.what;
        EXPECT_NE(message.find(path), std::string::npos) << c.what << ": " << message;
        EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << c.what << ": " << message;
    }
}

// A valid file padded with zeros to one byte more than any asset may have.
static bytes over_file_limit(bytes b)
{
    b.resize(max_asset_bytes + 1);
    return b;
}

static bool load_bmp_case(const std::string& path, std::string&)
{
    BITMAP* b = checked_load_bmp(path.c_str(), nullptr);
    if (b) destroy_bitmap(b);
    return b;
}

TEST_F(asset_check, hostile_bmps_are_refused)
{
    auto white = [](int, int) { return 0xffffffu; };
    bytes huge = make_bmp(2, 2, 24, white);
    huge.resize(70);
    put32(huge, 18, 65536);
    put32(huge, 22, 65536);
    bytes rle = make_bmp(16, 16, 8, white);
    put32(rle, 30, 1);
    bytes truncated = make_bmp(64, 64, 24, white);
    truncated.resize(truncated.size() - 1);
    bytes zero_width = make_bmp(4, 4, 24, white);
    put32(zero_width, 18, 0);
    bytes top_down = make_bmp(4, 4, 24, white);
    put32(top_down, 22, uint32_t(-4));
    bytes big_palette = make_bmp(4, 4, 24, white);
    put32(big_palette, 10, 54 + 4 * 300);
    bytes odd_offset = make_bmp(4, 4, 24, white);
    put32(odd_offset, 10, 55);
    bytes v5_header = make_bmp(4, 4, 24, white);
    put32(v5_header, 14, 124);
    bytes bits16 = make_bmp(4, 4, 24, white);
    put16(bits16, 28, 16);
    bytes planes = make_bmp(4, 4, 24, white);
    put16(planes, 26, 2);
    std::vector<hostile> cases = {{"70 bytes claiming 65536 x 65536", huge},
                                  {"RLE8", rle},
                                  {"truncated pixel data", truncated},
                                  {"zero width", zero_width},
                                  {"top-down", top_down},
                                  {"8193 wide", make_bmp(8193, 1, 24, white)},
                                  {"8193 high", make_bmp(1, 8193, 8, white)},
                                  // 2113 x 7940 = 2^24 + 4 pixels, the nearest count above the
                                  // limit with both sides within it.
                                  {"2113 x 7940", make_bmp(2113, 7940, 8, white)},
                                  {"one byte over the file limit", over_file_limit(make_bmp(4096, 4096, 32, white))},
                                  {"palette of 300 entries", big_palette},
                                  {"pixel offset off the palette grid", odd_offset},
                                  {"V5 header", v5_header},
                                  {"16 bits", bits16},
                                  {"two planes", planes}};
    for (hostile& c : common_cases(make_wav(1, 8, 8000, 100))) cases.push_back(c);
    expect_refused(cases, ".bmp", load_bmp_case);
}

TEST_F(asset_check, hostile_fonts_are_refused)
{
    // A valid picture but no yellow box: what Allegro's grabber reads past.
    std::vector<hostile> cases = {{"no glyph box", make_bmp(32, 16, 24, pattern)},
                                  {"border colour only", make_bmp(8, 8, 8, [](int, int) { return 255u; })},
                                  {"border line without a corner", make_bmp(8, 8, 24, [](int, int y) {
                                       return y == 0 ? 0xffff00u : 0;
                                   })}};
    bytes rle = make_bmp(16, 16, 8, [](int, int) { return 255u; });
    put32(rle, 30, 1);
    cases.push_back({"RLE8", rle});
    for (hostile& c : common_cases(make_tga(4, 4, 32))) cases.push_back(c);
    expect_refused(cases, ".bmp", [](const std::string& path, std::string&) {
        FONT* f = checked_load_bitmap_font(path.c_str(), nullptr, nullptr);
        if (f) destroy_font(f);
        return f != nullptr;
    });
}

TEST_F(asset_check, hostile_tgas_are_refused)
{
    bytes palette = make_tga(4, 4, 24);
    palette[1] = 1, palette[2] = 1, palette[7] = 15, palette[16] = 8;
    bytes rle = make_tga(4, 4, 32);
    rle[2] = 10;
    bytes huge = make_tga(1, 1, 8);
    put16(huge, 12, 16384);
    put16(huge, 14, 16384);
    bytes truncated = make_tga(64, 64, 32);
    truncated.resize(truncated.size() - 1);
    bytes long_id = make_tga(4, 4, 24);
    long_id[0] = 200;
    bytes bits16 = make_tga(4, 4, 24);
    bits16[16] = 16;
    bytes grey24 = make_tga(4, 4, 24);
    grey24[2] = 3;
    bytes zero_height = make_tga(4, 4, 24);
    put16(zero_height, 14, 0);
    std::vector<hostile> cases = {{"colour map with 15-bit entries", palette},
                                  {"RLE", rle},
                                  {"19 bytes claiming 16384 x 16384", huge},
                                  {"8193 wide", make_tga(8193, 1, 24)},
                                  {"8193 high", make_tga(1, 8193, 8)},
                                  {"2113 x 7940", make_tga(2113, 7940, 8)},  // 2^24 + 4 pixels
                                  {"one byte over the file limit", over_file_limit(make_tga(4096, 4096, 32))},
                                  {"truncated pixel data", truncated},
                                  {"image ID past the pixels", long_id},
                                  {"16 bits", bits16},
                                  {"24-bit grey", grey24},
                                  {"zero height", zero_height}};
    for (hostile& c : common_cases(make_bmp(4, 4, 24, pattern))) cases.push_back(c);
    expect_refused(cases, ".tga", [](const std::string& path, std::string&) {
        GLuint t = checked_load_texture(path.c_str(), SOIL_LOAD_RGBA, SOIL_CREATE_NEW_ID,
                                        SOIL_FLAG_POWER_OF_TWO | SOIL_FLAG_TEXTURE_REPEATS);
        if (t) glDeleteTextures(1, &t);
        return t != 0;
    });
}

TEST_F(asset_check, hostile_wavs_are_refused)
{
    bytes zero_rate = make_wav(1, 16, 22050, 100);
    put32(zero_rate, 24, 0);
    put32(zero_rate, 28, 0);
    bytes lying_fmt = make_wav(1, 8, 8000, 100);
    put32(lying_fmt, 16, 0x40000000);
    bytes short_fmt = make_wav(1, 8, 8000, 100);
    put32(short_fmt, 16, 8);
    bytes adpcm = make_wav(1, 16, 22050, 100);
    put16(adpcm, 20, 2);
    bytes three = make_wav(1, 16, 22050, 100);
    put16(three, 22, 3);
    bytes bits12 = make_wav(1, 16, 22050, 100);
    put16(bits12, 34, 12);
    bytes align = make_wav(2, 16, 22050, 100);
    put16(align, 32, 2);
    bytes half_frame = make_wav(2, 16, 22050, 100);
    put32(half_frame, 40, 398);
    bytes two_data = make_wav(1, 8, 8000, 10);
    append_chunk_header(two_data, "data", 4);
    two_data.resize(two_data.size() + 4);
    bytes no_fmt = make_wav(1, 8, 8000, 10);
    memcpy(&no_fmt[12], "junk", 4);
    bytes fast = make_wav(1, 8, 8000, 10);
    put32(fast, 24, 96000);
    put32(fast, 28, 96000);
    std::vector<hostile> cases = {{"frequency 0", zero_rate},
                                  {"fmt length 1 GB", lying_fmt},
                                  {"fmt of 8 bytes", short_fmt},
                                  {"ADPCM", adpcm},
                                  {"three channels", three},
                                  {"12 bits", bits12},
                                  {"block align 2 for 16-bit stereo", align},
                                  {"data not whole frames", half_frame},
                                  {"two data chunks", two_data},
                                  {"no fmt chunk", no_fmt},
                                  {"96 kHz", fast}};
    // A chunk before the data whose length runs k bytes past the end of the
    // file, of either parity, so that no overrun passes for a pad byte left
    // off at the end: a LIST of 3 bytes ahead of the 18 bytes of the data chunk.
    for (uint32_t k = 1; k <= 8; ++k) {
        bytes list = inserted(make_wav(1, 8, 8000, 10), 36, {'L', 'I', 'S', 'T', 0, 0, 0, 0, 'I', 'N', 'F'});
        put32(list, 40, 3 + 18 + k);
        cases.push_back({"LIST chunk overrunning the end by " + std::to_string(k), list});
    }
    for (hostile& c : common_cases(make_mp3(4, false))) cases.push_back(c);
    expect_refused(cases, ".wav", [](const std::string& path, std::string&) {
        SAMPLE* s = checked_load_wav(path.c_str());
        if (s) destroy_sample(s);
        return s != nullptr;
    });
}

TEST_F(asset_check, hostile_mp3s_are_refused)
{
    bytes truncated = make_mp3(4, false);
    truncated.resize(truncated.size() - 1);
    bytes rate_change = make_mp3(4, false);
    rate_change[417 * 2 + 2] = 0x94;  // 48 kHz in the third frame
    bytes free_format = make_mp3(4, false);
    free_format[2] = 0x00;
    bytes tag_overrun = make_mp3(4, true);
    tag_overrun[8] = 0x7f;
    bytes gap = make_mp3(4, false);
    gap.insert(gap.begin() + 417, 0);
    bytes bad_tag = make_mp3(4, true);
    bad_tag[9] = 0x80;
    std::vector<hostile> cases = {{"last frame truncated", truncated},
                                  {"sample rate changes", rate_change},
                                  {"free-format bitrate", free_format},
                                  {"ID3 tag past the end", tag_overrun},
                                  {"byte between frames", gap},
                                  {"ID3 size not syncsafe", bad_tag}};
    for (hostile& c : common_cases(make_wav(2, 16, 44100, 1000))) cases.push_back(c);
    expect_refused(cases, ".mp3", [](const std::string& path, std::string& message) {
        char why[200] = "";
        int ok = check_mp3_file(path.c_str(), why, sizeof why);
        message = path + ": " + why + "\n";
        return ok != 0;
    });
}


// Ten frames of one header and length, the first holding an encoder tag at
// tag_at: its name, big-endian flags and frame count; after an ID3v2 tag of
// 30 bytes when id3 is set.
static bytes tagged_mp3(uint32_t header, unsigned length, size_t tag_at, bool id3, const char* name,
                        uint32_t flags, uint32_t count)
{
    bytes b;
    if (id3) b = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 20}, b.resize(30);
    const size_t first = b.size();
    for (int i = 0; i < 10; ++i) {
        b.resize(b.size() + length);
        put_be32(b, b.size() - length, header);
    }
    memcpy(&b[first + tag_at], name, 4);
    put_be32(b, first + tag_at + 4, flags);
    put_be32(b, first + tag_at + 8, count);
    return b;
}

// A layer III encoder tag promising more frames than the nine frames' bytes
// after its own could hold at the shortest frame length of its version and
// rate is refused; one promising exactly what fits passes. Frame lengths,
// tag places and counts worked out by hand: the tag follows the header,
// the CRC when present and the side information (MPEG-1 32 bytes stereo, 17
// mono; MPEG-2 and 2.5 17 stereo, 9 mono); the shortest frame is at 32
// kbit/s (MPEG-1) or 8 kbit/s without padding.
TEST_F(asset_check, mp3_tags_promising_more_frames_than_fit_are_refused)
{
    const struct {
        const char* what;
        uint32_t header;
        unsigned length;  // of every frame
        size_t tag_at;
        bool id3;
        size_t after;  // 9 x length
        uint32_t fit;  // after / the shortest frame, rounded down
    } layouts[] = {
        // 144 x 128000 / 44100 = 417; the shortest 144 x 32000 / 44100 = 104.
        {"MPEG-1 44.1 kHz stereo", 0xfffb9000, 417, 36, false, 3753, 36},
        {"MPEG-1 44.1 kHz mono", 0xfffb90c0, 417, 21, false, 3753, 36},
        {"MPEG-1 44.1 kHz stereo with CRC", 0xfffa9000, 417, 38, false, 3753, 36},
        // Padded frames of 384 + 1 bytes; the shortest 96, unpadded: 3465 / 97 would give 35.
        {"MPEG-1 48 kHz stereo, padded", 0xfffb9600, 385, 36, false, 3465, 36},
        // 72 x 64000 / 22050 = 208; the shortest 72 x 8000 / 22050 = 26, exactly 72 in 1872.
        {"MPEG-2 22.05 kHz mono", 0xfff380c4, 208, 13, false, 1872, 72},
        {"MPEG-2 22.05 kHz mono after an ID3v2 tag", 0xfff380c4, 208, 13, true, 1872, 72},
        {"MPEG-2 22.05 kHz stereo", 0xfff38000, 208, 21, false, 1872, 72},
        // 72 x 64000 / 24000 = 192; the shortest 24.
        {"MPEG-2 24 kHz mono with CRC", 0xfff284c0, 192, 15, false, 1728, 72},
        // 72 x 32000 / 11025 = 208; the shortest 72 x 8000 / 11025 = 52.
        {"MPEG-2.5 11.025 kHz mono", 0xffe340c0, 208, 13, false, 1872, 36},
        // 72 x 32000 / 8000 = 288; the shortest 72.
        {"MPEG-2.5 8 kHz stereo", 0xffe34800, 288, 21, false, 2592, 36},
    };
    for (const auto& l : layouts) {
        for (const char* name : {"Info", "Xing"}) {
            SCOPED_TRACE(std::string(l.what) + ", " + name);
            char why[200] = "";
            bytes b = tagged_mp3(l.header, l.length, l.tag_at, l.id3, name, 0x0f, l.fit);
            EXPECT_TRUE(check_mp3_data(b.data(), b.size(), why, sizeof why)) << why;
            for (uint32_t promised : {l.fit + 1, 0xfffffff0u}) {
                b = tagged_mp3(l.header, l.length, l.tag_at, l.id3, name, 0x0f, promised);
                EXPECT_FALSE(check_mp3_data(b.data(), b.size(), why, sizeof why));
                EXPECT_EQ(std::string(why), "truncated: its encoder tag promises " + std::to_string(promised) +
                                                " frames, more than the " + std::to_string(l.after) +
                                                " bytes after the tag's frame can hold (" + std::to_string(l.fit) +
                                                " at most)");
            }
        }
    }
    // No count where flag bit 0 is clear; no encoder tag in a layer II frame
    // (144 x 64000 / 22050 = 417 bytes at MPEG-2 22.05 kHz).
    const std::pair<const char*, bytes> passing[] = {
        {"flag bit 0 clear", tagged_mp3(0xfff380c4, 208, 13, false, "Info", 0x0e, 0xfffffff0u)},
        {"layer II", tagged_mp3(0xfff580c0, 417, 13, false, "Xing", 0x0f, 0xfffffff0u)},
    };
    for (const auto& p : passing) {
        char why[200] = "";
        EXPECT_TRUE(check_mp3_data(p.second.data(), p.second.size(), why, sizeof why)) << p.first << ": " << why;
    }
}

TEST_F(asset_check, valid_files_at_the_limits_pass)
{
    char why[200];
    auto grey = [](int, int) { return 7u; };
    bytes b = make_bmp(8192, 1, 24, pattern);
    EXPECT_TRUE(check_bmp_data(b.data(), b.size(), why, sizeof why)) << why;
    b = make_bmp(1, 8192, 8, grey);
    EXPECT_TRUE(check_bmp_data(b.data(), b.size(), why, sizeof why)) << why;
    b = make_bmp(8192, 2048, 8, grey);  // 2^24 pixels
    EXPECT_TRUE(check_bmp_data(b.data(), b.size(), why, sizeof why)) << why;
    b = make_tga(8192, 2, 32);
    EXPECT_TRUE(check_tga_data(b.data(), b.size(), why, sizeof why)) << why;
    b = make_tga(2, 8192, 24);
    EXPECT_TRUE(check_tga_data(b.data(), b.size(), why, sizeof why)) << why;
    b = make_tga(2048, 8192, 8);
    EXPECT_TRUE(check_tga_data(b.data(), b.size(), why, sizeof why)) << why;
    b = make_wav(1, 8, 8000, 1);
    EXPECT_TRUE(check_wav_data(b.data(), b.size(), why, sizeof why)) << why;
    b = make_wav(2, 16, 48000, 3);
    EXPECT_TRUE(check_wav_data(b.data(), b.size(), why, sizeof why)) << why;
    b = make_mp3(4, true);
    EXPECT_TRUE(check_mp3_data(b.data(), b.size(), why, sizeof why)) << why;
}

// The largest pictures, 2^24 pixels of 32 bits (64 MiB and a header),
// padded to exactly the file limit: read, checked and decoded whole.
TEST_F(asset_check, largest_pictures_in_a_file_at_the_limit_load)
{
    bytes b = make_bmp(4096, 4096, 32, pattern);
    b.resize(max_asset_bytes);
    BITMAP* bmp = checked_load_bmp(write_file("largest.bmp", b).c_str(), nullptr);
    ASSERT_TRUE(bmp);
    EXPECT_EQ(bmp->w, 4096);
    EXPECT_EQ(bmp->h, 4096);
    destroy_bitmap(bmp);
    b = make_tga(4096, 4096, 32);
    b.resize(max_asset_bytes);
    GLuint t = checked_load_texture(write_file("largest.tga", b).c_str(), SOIL_LOAD_RGBA, SOIL_CREATE_NEW_ID, 0);
    ASSERT_NE(t, 0u);
    int w, h;
    glBindTexture(GL_TEXTURE_2D, t);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    EXPECT_EQ(w, 4096);
    EXPECT_EQ(h, 4096);
    glDeleteTextures(1, &t);
}

// A chunk is named in a refusal as its four bytes stand, escaped where they
// are not printable (worked out by hand from the bytes).
TEST_F(asset_check, refused_wav_chunks_are_named_as_they_stand)
{
    const struct {
        const char name[5];
        const char* shown;
    } cases[] = {{"LIST", "\"LIST\""},
                 {{0, 'I', 'S', 'T'}, "\"\\x00IST\""},
                 {{0, 0, 0, 0}, "\"\\x00\\x00\\x00\\x00\""},
                 {{'a', '"', 'b', '\\'}, "\"a\\x22b\\x5c\""},
                 {{char(0xff), 1, ' ', 'z'}, "\"\\xff\\x01 z\""}};
    for (const auto& c : cases) {
        bytes chunk;
        append_chunk_header(chunk, c.name, 100);  // before the data, running past the end
        bytes b = inserted(make_wav(1, 8, 8000, 10), 36, chunk);
        char why[200] = "";
        EXPECT_FALSE(check_wav_data(b.data(), b.size(), why, sizeof why));
        EXPECT_NE(std::string(why).find(c.shown), std::string::npos) << c.shown << " in " << why;
    }
}

// What a refused WAV's one line says, for the layouts close to those that
// play (messages written by hand from the bytes).
TEST_F(asset_check, wav_refusals_say_what_is_wrong)
{
    bytes fmt18 = inserted(make_wav(1, 16, 22050, 10), 36, {0, 0});
    put32(fmt18, 16, 18);
    put16(fmt18, 20, 0xfffe);
    // 40 bytes of extensible format, of which only 20 are extension.
    bytes extension20 = extensible(make_wav(1, 16, 22050, 10), pcm_guid, 16);
    put16(extension20, 36, 20);
    // A streamed header never rewritten (RIFF length 36, data 0), and one
    // with a placeholder data length: 3 bytes of a 4-byte frame follow.
    bytes header_part_frame = inserted(make_wav(2, 16, 44100, 0), 44, {1, 2, 3});
    bytes streamed_part_frame = header_part_frame;
    put32(streamed_part_frame, 40, 0xffffffff);
    // Both lengths 0, as a writer of unknown length leaves them: nothing
    // follows, or 3 bytes of a 4-byte frame.
    bytes unknown_empty = make_wav(2, 16, 44100, 0);
    put32(unknown_empty, 4, 0);
    const bytes unknown_part_frame = inserted(unknown_empty, 44, {1, 2, 3});
    // Data of 0 bytes, then a LIST of 4 bytes the RIFF length counts.
    bytes empty_then_list = inserted(make_wav(1, 8, 8000, 0), 44, {'L', 'I', 'S', 'T', 4, 0, 0, 0, 'I', 'N', 'F', 'O'});
    put32(empty_then_list, 4, 36 + 12);
    const struct {
        const char* what;
        bytes data;
        const char* message;
    } cases[] = {
        {"IEEE float sub-format", extensible(make_wav(1, 16, 22050, 10), ieee_float_guid, 16),
         "WAV of sub-format 00000003-0000-0010-8000-00aa00389b71 (PCM only)"},
        {"12 valid bits in 16", extensible(make_wav(1, 16, 22050, 10), pcm_guid, 12),
         "WAV of 12 valid bits in 16-bit samples"},
        {"extensible format of 18 bytes", fmt18,
         "WAV extensible format chunk of 18 bytes (40 needed)"},
        {"extensible format of 40 bytes with 20 of extension", extension20,
         "WAV extensible format chunk with 20 bytes of extension (22 needed)"},
        {"data of 0 bytes", make_wav(1, 8, 8000, 0), "WAV data chunk holds no samples"},
        {"data of 0 bytes, then a chunk", empty_then_list, "WAV data chunk holds no samples"},
        {"streamed data of 3 bytes of a 4-byte frame", streamed_part_frame, "WAV data chunk holds no samples"},
        {"streamed header, then 3 bytes of a 4-byte frame", header_part_frame, "WAV data chunk holds no samples"},
        {"lengths 0 and 0, nothing after", unknown_empty, "WAV data chunk holds no samples"},
        {"lengths 0 and 0, then 3 bytes of a 4-byte frame", unknown_part_frame, "WAV data chunk holds no samples"},
        // The byte after "INF" is 1, and neither it nor the 2 after it starts a name.
        {"odd chunk followed by no chunk in either place",
         inserted(make_wav(1, 8, 8000, 10), 36, {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'I', 'N', 'F', 1, 2}),
         "WAV chunk \"LIST\" of 3 bytes at byte 36 is followed by no chunk, with or without a pad byte"},
        // The same with a zero pad: the chunk after it is 1, 2, "da" of
        // "ta", 10, 0 = 0x000a6174 bytes.
        {"odd chunk and a zero pad followed by no chunk",
         inserted(make_wav(1, 8, 8000, 10), 36, {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'I', 'N', 'F', 0, 1, 2}),
         "WAV chunk \"\\x01\\x02da\" of 680308 bytes at byte 48 overruns the file"},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string path = write_file("refused" + std::to_string(n++) + ".wav", c.data);
        testing::internal::CaptureStderr();
        SAMPLE* s = checked_load_wav(path.c_str());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), path + ": " + c.message + "\n") << c.what;
        EXPECT_EQ(s, nullptr) << c.what;
        if (s) destroy_sample(s);
    }
}

static std::vector<std::string> generated_files(const std::string& extension)
{
    std::vector<std::string> found;
    std::function<void(const std::string&)> walk = [&](const std::string& dir) {
        DIR* d = opendir(dir.c_str());
        if (!d) return;
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name, path = dir + "/" + name;
            struct stat st;
            if (name[0] == '.' || stat(path.c_str(), &st) != 0) continue;
            if (S_ISDIR(st.st_mode)) walk(path);
            else if (name.size() > extension.size() &&
                     name.compare(name.size() - extension.size(), extension.size(), extension) == 0)
                found.push_back(path);
        }
        closedir(d);
    };
    walk(GAME_ASSET_ROOT);
    return found;
}

TEST_F(asset_check, every_generated_asset_passes)
{
    const struct {
        const char* extension;
        int (*check)(const unsigned char*, size_t, char*, int);
    } formats[] = {{".bmp", check_bmp_data}, {".tga", check_tga_data}, {".wav", check_wav_data}, {".mp3", check_mp3_data}};
    int files = 0;
    for (const auto& f : formats)
        for (const std::string& path : generated_files(f.extension)) {
            ++files;
            std::string text = read_file(path);
            char why[200] = "";
            EXPECT_TRUE(f.check(reinterpret_cast<const unsigned char*>(text.data()), text.size(), why, sizeof why))
                << path << ": " << why;
        }
    EXPECT_GT(files, 0);
    for (const std::string& path : generated_files("font.bmp")) {
        FONT* font = checked_load_bitmap_font(path.c_str(), nullptr, nullptr);
        EXPECT_NE(font, nullptr) << path;
        if (font) destroy_font(font);
    }
}

static void expect_same_bitmap(BITMAP* a, BITMAP* b, const std::string& what)
{
    ASSERT_TRUE(a && b) << what;
    ASSERT_EQ(a->w, b->w) << what;
    ASSERT_EQ(a->h, b->h) << what;
    ASSERT_EQ(bitmap_color_depth(a), bitmap_color_depth(b)) << what;
    for (int y = 0; y < a->h; ++y)
        ASSERT_EQ(memcmp(a->line[y], b->line[y], size_t(a->w) * ((bitmap_color_depth(a) + 7) / 8)), 0)
            << what << " row " << y;
}

// Generated assets plus small fixtures of each bit depth we accept.
static std::vector<std::string> bmp_samples()
{
    std::vector<std::string> paths = generated_files(".bmp");
    paths.push_back(write_file("p8.bmp", make_bmp(13, 7, 8, pattern)));
    paths.push_back(write_file("p24.bmp", make_bmp(13, 7, 24, pattern)));
    paths.push_back(write_file("p32.bmp", make_bmp(13, 7, 32, pattern)));
    return paths;
}

TEST_F(asset_check, bmps_load_as_load_bmp_loads_them)
{
    for (const std::string& path : bmp_samples()) {
        PALETTE p1, p2;
        BITMAP* a = checked_load_bmp(path.c_str(), p1);
        BITMAP* b = load_bmp(path.c_str(), p2);
        expect_same_bitmap(a, b, path);
        if (a) destroy_bitmap(a);
        if (b) destroy_bitmap(b);
    }
}

// Allegro's font layout: yellow boxes whose insides are the glyphs.
static uint32_t font_pixel(int x, int y)
{
    int cell = x / 9;
    if (x % 9 == 0 || y % 11 == 0 || cell >= 3) return 0xffff00u;
    return (x + y + cell) % 3 ? 0xff00ffu : 0xffffffu;
}

TEST_F(asset_check, fonts_load_as_load_bitmap_font_loads_them)
{
    std::vector<std::string> paths = generated_files("font.bmp");
    paths.push_back(write_file("font.bmp", make_bmp(30, 12, 24, font_pixel)));
    // Paletted: border 255, black (0) insides with a few glyph pixels.
    paths.push_back(write_file("font8.bmp", make_bmp(30, 12, 8, [](int x, int y) {
        return font_pixel(x, y) == 0xffff00u ? 255u : font_pixel(x, y) == 0xffffffu ? 1u : 0u;
    })));
    for (const std::string& path : paths) {
        FONT* a = checked_load_bitmap_font(path.c_str(), nullptr, nullptr);
        FONT* b = load_bitmap_font(path.c_str(), nullptr, nullptr);
        ASSERT_TRUE(a && b) << path;
        EXPECT_EQ(text_height(a), text_height(b));
        std::string text;
        for (int c = 32; c < 127; ++c) text += char(c);
        BITMAP* ra = create_bitmap(text_length(b, text.c_str()) + 8, text_height(b) + 8);
        BITMAP* rb = create_bitmap(ra->w, ra->h);
        clear_to_color(ra, 0);
        clear_to_color(rb, 0);
        textout_ex(ra, a, text.c_str(), 0, 0, makecol(10, 200, 30), -1);
        textout_ex(rb, b, text.c_str(), 0, 0, makecol(10, 200, 30), -1);
        expect_same_bitmap(ra, rb, path);
        destroy_bitmap(ra);
        destroy_bitmap(rb);
        destroy_font(a);
        destroy_font(b);
    }
}

// The checked load of path plays what load_wav makes of the plain file.
static void expect_same_sample(const std::string& path, const std::string& plain)
{
    SAMPLE* a = checked_load_wav(path.c_str());
    SAMPLE* b = load_wav(plain.c_str());
    ASSERT_TRUE(a && b) << path;
    EXPECT_EQ(a->bits, b->bits) << path;
    EXPECT_EQ(a->stereo, b->stereo) << path;
    EXPECT_EQ(a->freq, b->freq) << path;
    ASSERT_EQ(a->len, b->len) << path;
    EXPECT_EQ(memcmp(a->data, b->data, size_t(a->len) * (a->stereo ? 2 : 1) * a->bits / 8), 0) << path;
    destroy_sample(a);
    destroy_sample(b);
}

TEST_F(asset_check, wavs_load_as_load_wav_loads_them)
{
    std::vector<std::string> paths = generated_files(".wav");
    paths.push_back(write_file("m8.wav", make_wav(1, 8, 11025, 77)));  // odd data, no pad byte at the end
    paths.push_back(write_file("s16.wav", make_wav(2, 16, 44100, 77)));
    for (const std::string& path : paths) expect_same_sample(path, path);
}

// Layouts that common writers produce and Allegro's own reader misreads or
// never meets, made from plain files (a 12-byte header, "fmt " of 16 bytes
// at 12, "data" at 36): each plays the samples of the plain file.
TEST_F(asset_check, wavs_with_other_chunks_play_the_plain_samples)
{
    const std::string root = GAME_ASSET_ROOT;
    std::vector<std::string> plains = {root + "/platformer/step.wav", root + "/furball/shoot.wav",
                                       write_file("m8.wav", make_wav(1, 8, 11025, 77)),
                                       write_file("s16.wav", make_wav(2, 16, 44100, 77)),
                                       write_file("m16.wav", make_wav(1, 16, 22050, 3000))};
    const bytes list = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'I', 'N', 'F'};
    bytes padded_list = list;
    padded_list.push_back(0);
    const bytes list11 = {'L', 'I', 'S', 'T', 11, 0, 0, 0, 'I', 'N', 'F', 'O', 'c', 'o', 'm', 'm', 'e', 'n', 't'};
    // A pad byte need not be zero. After a pad of 0x20 the unpadded place
    // reads " fmt" of 0x1020 bytes, a whole chunk in m16.wav; after a pad of
    // 'x' it reads "xJUN" of 75 bytes, a whole chunk in every file: the
    // padded place must win.
    const bytes space_padded_list11 = inserted(list11, list11.size(), {' '});
    const bytes list11_x_junk = inserted(list11, list11.size(), {'x', 'J', 'U', 'N', 'K', 0, 0, 0, 0});
    int n = 0;
    for (const std::string& plain : plains) {
        bytes b;
        std::string text = read_file(plain);
        b.assign(text.begin(), text.end());
        ASSERT_EQ(b.size(), 44 + u32_at(b, 40)) << plain << " is not a plain file";
        bytes ended = b;  // with the pad byte after odd data
        ended.resize(b.size() + u32_at(b, 40) % 2);
        bytes fmt18 = inserted(b, 36, {0, 0});
        put32(fmt18, 16, 18);
        // Streamed: the lengths are placeholders, or as a writer leaves them
        // before any sample (RIFF 36, data 0); the samples run to the end of
        // the file, here with all but one byte of a further frame.
        auto streamed = [&](uint32_t riff_length, uint32_t data_length) {
            bytes s = b;
            put32(s, 4, riff_length);
            put32(s, 40, data_length);
            s.resize(s.size() + u16_at(b, 32) - 1, 0x55);
            return s;
        };
        // A RIFF length of 0 is no streamed header where the data's length
        // is stated.
        bytes riff0 = ended;
        put32(riff0, 4, 0);
        // ID3v1: "TAG", title, artist and album of 30 bytes, year, comment, genre.
        bytes id3 = {'T', 'A', 'G', 'S', 't', 'e', 'p'};
        id3.resize(128);
        memcpy(&id3[93], "2026", 4);
        id3[127] = 12;
        const std::pair<const char*, bytes> variants[] = {
            {"LIST of 3 bytes and its pad between fmt and data", inserted(b, 36, padded_list)},
            {"LIST of 11 bytes and a pad of 0x20 before fmt", inserted(b, 12, space_padded_list11)},
            {"LIST of 11 bytes and a pad of 0x20 between fmt and data", inserted(b, 36, space_padded_list11)},
            {"LIST of 11 bytes and a pad of 'x' before a JUNK of 0 bytes", inserted(b, 12, list11_x_junk)},
            {"LIST of 3 bytes and its pad before fmt", inserted(b, 12, padded_list)},
            {"LIST of 3 bytes and its pad after the data", inserted(ended, ended.size(), padded_list)},
            {"LIST of 3 bytes at the end without its pad", inserted(ended, ended.size(), list)},
            {"LIST of 3 bytes without its pad between fmt and data", inserted(b, 36, list)},
            {"LIST of 3 bytes without its pad before fmt", inserted(b, 12, list)},
            {"the data without its pad, then a LIST", inserted(b, b.size(), padded_list)},
            {"fmt of 18 bytes", fmt18},
            {"extensible fmt of PCM", extensible(b, pcm_guid, u16_at(b, 34))},
            {"streamed lengths 0xffffffff", streamed(0xffffffff, 0xffffffff)},
            {"streamed lengths 0x7fffffff", streamed(0x7fffffff, 0x7fffffff)},
            {"streamed lengths 0x7ffff000", streamed(0x7ffff000, 0x7ffff000)},
            {"streamed header never rewritten", streamed(36, 0)},
            // flac -d -c of a FLAC of unknown length, as a header streamed
            // before any sample: both lengths 0.
            {"streamed header of unknown length", streamed(0, 0)},
            // The RIFF length 60 ends at the data chunk's header here.
            {"extensible streamed header never rewritten", extensible(streamed(36, 0), pcm_guid, u16_at(b, 34))},
            {"RIFF length 0, the data's length stated, then a LIST", inserted(riff0, riff0.size(), padded_list)},
            {"an ID3v1 tag after the samples", inserted(ended, ended.size(), id3)},
            {"a LIST after the data running past the end", inserted(ended, ended.size(), {'L', 'I', 'S', 'T', 9, 0, 0, 0, 'I'})},
            {"a chunk name without a length after the data", inserted(ended, ended.size(), {'d', 'a', 't', 'a', 0, 0, 0})},
            {"4 bytes after the last chunk", inserted(ended, ended.size(), {'a', 'b', 'c', 'd'})},
            {"3 bytes after the last chunk", inserted(ended, ended.size(), {1, 2, 3})},
            {"3 bytes after the data, the first where a pad byte would be", inserted(b, b.size(), {1, 2, 3})}};
        for (const auto& v : variants) {
            SCOPED_TRACE(plain + ": " + v.first);
            expect_same_sample(write_file("variant" + std::to_string(n++) + ".wav", v.second), plain);
        }
    }
}

static std::vector<unsigned char> texture_pixels(GLuint t, int& w, int& h)
{
    glBindTexture(GL_TEXTURE_2D, t);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    std::vector<unsigned char> px(size_t(w) * h * 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
}

TEST_F(asset_check, tgas_load_as_soil_loads_them)
{
    std::vector<std::string> paths = generated_files(".tga");
    paths.push_back(write_file("t24.tga", make_tga(12, 5, 24)));
    paths.push_back(write_file("t32.tga", make_tga(12, 5, 32)));
    paths.push_back(write_file("t8.tga", make_tga(12, 5, 8)));
    for (unsigned flags : {unsigned(SOIL_FLAG_POWER_OF_TWO | SOIL_FLAG_TEXTURE_REPEATS), unsigned(SOIL_FLAG_INVERT_Y)})
        for (const std::string& path : paths) {
            GLuint a = checked_load_texture(path.c_str(), SOIL_LOAD_RGBA, SOIL_CREATE_NEW_ID, flags);
            GLuint b = SOIL_load_OGL_texture(path.c_str(), SOIL_LOAD_RGBA, SOIL_CREATE_NEW_ID, flags);
            ASSERT_TRUE(a && b) << path;
            int wa, ha, wb, hb;
            std::vector<unsigned char> pa = texture_pixels(a, wa, ha), pb = texture_pixels(b, wb, hb);
            EXPECT_EQ(wa, wb);
            EXPECT_EQ(ha, hb);
            EXPECT_TRUE(pa == pb) << path;
            glDeleteTextures(1, &a);
            glDeleteTextures(1, &b);
        }
}
