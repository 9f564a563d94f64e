// The restore step the build runs on each game's asset directory, here on
// scratch directories: every file of the pristine store ends up in the game's
// directory with the store's bytes, whatever happened to it there; a file
// already right is not rewritten; the player's own files stay as they are.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>

#include "harness.h"

static void write_with_mtime(const std::string& path, const std::string& bytes, time_t mtime)
{
    std::ofstream(path, std::ios::binary) << bytes;
    const timespec times[2] = {{mtime, 0}, {mtime, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

static timespec mtime_of(const std::string& path)
{
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st.st_mtim;
}

static int restore(const std::string& store, const std::string& dir)
{
    std::string command = std::string(CMAKE_COMMAND) + " '-DFROM=" + store + "' '-DTO=" + dir +
                          "' -P '" + RESTORE_SCRIPT + "'";
    return std::system(command.c_str());
}

// Binary contents, NUL and high bytes included, as in real pictures and sounds.
template <size_t n>
static std::string bytes(const char (&literal)[n])
{
    return std::string(literal, n - 1);
}
static const std::string jump = bytes("RIFF\0\0\x01\x00WAVEfmt \xff\x7f");
static const std::string tiles = bytes("BM\x36\0\0\0\0\0\x80\x81\x82\0");
static const std::string font = bytes("BM\0\x10\x20\x30\xfe\0");
// Times well in the past, distinct, so a rewrite (even one keeping the
// store's time) shows.
constexpr time_t store_time = 1500000000, kept_time = 1000000000;

class AssetRestore : public testing::Test {
protected:
    std::string root = make_temp_dir("asset_restore");
    std::string store = root + "/store", dir = root + "/game";

    void SetUp() override
    {
        ASSERT_EQ(mkdir(store.c_str(), 0755), 0);
        write_with_mtime(store + "/jump.wav", jump, store_time);
        write_with_mtime(store + "/tiles.bmp", tiles, store_time);
        write_with_mtime(store + "/font.bmp", font, store_time);
    }
    void TearDown() override { remove_tree(root); }
};

TEST_F(AssetRestore, MissingAndChangedFilesGetTheStoresBytesOthersAreLeftAlone)
{
    ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
    // jump.wav deleted; tiles.bmp changed in place, same length, newer than
    // the store; font.bmp as generated; notes.txt the player's own.
    std::string spoiled = tiles;
    spoiled[8] = 'x';
    write_with_mtime(dir + "/tiles.bmp", spoiled, time(nullptr));
    write_with_mtime(dir + "/font.bmp", font, kept_time);
    write_with_mtime(dir + "/notes.txt", "my best time", kept_time);

    ASSERT_EQ(restore(store, dir), 0);

    EXPECT_EQ(read_file(dir + "/jump.wav"), jump);
    EXPECT_EQ(read_file(dir + "/tiles.bmp"), tiles);
    EXPECT_EQ(read_file(dir + "/font.bmp"), font);
    EXPECT_EQ(mtime_of(dir + "/font.bmp").tv_sec, kept_time) << "an equal file was rewritten";
    EXPECT_EQ(read_file(dir + "/notes.txt"), "my best time");
    EXPECT_EQ(mtime_of(dir + "/notes.txt").tv_sec, kept_time);
    EXPECT_EQ(read_file(store + "/tiles.bmp"), tiles) << "the store itself changed";
}

TEST_F(AssetRestore, AMissingDirectoryIsMadeWithEveryFile)
{
    ASSERT_EQ(restore(store, dir), 0);

    EXPECT_EQ(read_file(dir + "/jump.wav"), jump);
    EXPECT_EQ(read_file(dir + "/tiles.bmp"), tiles);
    EXPECT_EQ(read_file(dir + "/font.bmp"), font);
}
