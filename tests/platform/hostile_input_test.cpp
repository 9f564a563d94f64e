// Files that are not playable MP3s: each gives a null stream and one line on
// stderr naming it, and nothing crashes. Built with AddressSanitizer and
// UndefinedBehaviorSanitizer, against a sanitised build of the layer.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fsound.h"

// Reads the whole file in binary, so the bytes come back unchanged for slicing into the bad files
// below.
static std::string read_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

static void write_bytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Xorshift steps on a 32-bit state, keeping the top byte of each, so a seed always gives the same
// bytes and a failing case can be rerun as it was.
static std::string random_bytes(size_t n, uint32_t seed)
{
    std::string s(n, '\0');
    for (char& c : s) {
        seed ^= seed << 13, seed ^= seed >> 17, seed ^= seed << 5;
        c = char(seed >> 24);
    }
    return s;
}

// Little-endian, least significant byte first: le32(16) gives 16, 0, 0, 0, the order in which RIFF
// sizes are stored.
static std::string le32(uint32_t v)
{
    return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
}

// A wave header around 40000 random data bytes, whose RIFF size counts the 36 header bytes after
// it plus the data, so the file is well formed yet holds no MP3.
static std::string wav_file()
{
    std::string data = random_bytes(40000, 7);
    return "RIFF" + le32(36 + uint32_t(data.size())) + "WAVEfmt " + le32(16) +
           std::string("\x01\x00\x02\x00", 4) + le32(44100) + le32(176400) +
           std::string("\x04\x00\x10\x00", 4) + "data" + le32(uint32_t(data.size())) + data;
}

struct bad_file {
    const char* name;
    std::string bytes;  // written unless the case is about the file system
};

TEST(HostileMusic, NullHandleOneLineNoCrash)
{
    char tmpl[] = "/tmp/fsound_hostile_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string dir = tmpl;
    std::string good = read_bytes(std::string(TEST_MUSIC_DIR) + "/bright.mp3");
    // The truncated and header-then-garbage cases slice this file, so it must be a real one of
    // some size.
    ASSERT_GT(good.size(), 100000u);
    std::vector<bad_file> cases = {
        {"empty.mp3", ""},
        {"random.mp3", random_bytes(65536, 12345)},
        {"truncated.mp3", good.substr(0, good.size() * 2 / 5)},
        {"wave_renamed.mp3", wav_file()},
        {"header_then_garbage.mp3", good.substr(0, 8192) + random_bytes(57344, 99)},
        {"huge_id3_tag.mp3", std::string("ID3\x04\x00\x00\x7f\x7f\x7f\x7f", 10) + "xyz"},
        {"one_frame_header.mp3", std::string("\xff\xfb\x90\x64", 4)},
        {"missing.mp3", ""},
        {"directory.mp3", ""},
    };
    // Each case's file is made by its name: the directory case becomes a directory, the missing
    // case stays absent, and the rest are written with their bytes.
    for (const bad_file& c : cases) {
        std::string path = dir + "/" + c.name;
        if (path.find("directory") != std::string::npos)
            mkdir(path.c_str(), 0755);
        else if (path.find("missing") == std::string::npos)
            write_bytes(path, c.bytes);
    }

    FSOUND_Init(44100, 32, 0);  // no Allegro here: the layer runs silently
    for (const bad_file& c : cases) {
        std::string path = dir + "/" + c.name;
        // Stderr is captured around the open alone, so the line count below measures only what one
        // failed open prints.
        testing::internal::CaptureStderr();
        FSOUND_STREAM* s = FSOUND_Stream_Open(path.c_str(), FSOUND_LOOP_NORMAL, 0, 0);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(s, nullptr) << c.name;
        // The null handle from a failed open must be harmless to play and stop, with the same
        // results as before any stream exists.
        EXPECT_EQ(FSOUND_Stream_Play(0, s), -1);
        EXPECT_EQ(FSOUND_Stream_Stop(s), 0);
        EXPECT_NE(err.find(path), std::string::npos) << c.name << ": " << err;
        // One line, no more, for each rejected file.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.name << ": " << err;
        // Each case is removed before the next, so the directory is empty again for the final
        // rmdir.
        if (path.find("directory") != std::string::npos)
            rmdir(path.c_str());
        else
            remove(path.c_str());
    }
    // The same layer still opens a good file.
    write_bytes(dir + "/good.mp3", good);
    FSOUND_STREAM* s = FSOUND_Stream_Open((dir + "/good.mp3").c_str(), FSOUND_LOOP_NORMAL, 0, 0);
    EXPECT_NE(s, nullptr);
    // Playing succeeds even though the layer has no Allegro to sound through.
    EXPECT_EQ(FSOUND_Stream_Play(0, s), 0);
    FSOUND_Close();
    remove((dir + "/good.mp3").c_str());
    rmdir(dir.c_str());
}
