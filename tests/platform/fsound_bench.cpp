// Memory a stream holds (open, and playing through Allegro's silent driver)
// and how fast the decoder runs. Run by hand: build-*/bin/fsound_bench
#include <allegro.h>
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cerrno>
#include <string>
#include <vector>

#include "fsound.h"
#include "mp3_decoder.h"

static const std::string bright = std::string(TEST_MUSIC_DIR) + "/bright.mp3";

static double heap_bytes() { return double(mallinfo2().uordblks); }

// Heap grown by opening three streams of one file (as the platform game does
// with its play music) and by playing one of them.
static void BM_StreamMemory(benchmark::State& state)
{
    install_allegro(SYSTEM_NONE, &errno, atexit);
    double opened = 0, playing = 0;
    for (auto _ : state) {
        FSOUND_Init(44100, 32, 0);
        double before = heap_bytes();
        FSOUND_STREAM* s[3];
        for (FSOUND_STREAM*& p : s) p = FSOUND_Stream_Open(bright.c_str(), FSOUND_LOOP_NORMAL, 0, 0);
        double after_open = heap_bytes();
        FSOUND_Stream_Play(0, s[0]);
        playing = heap_bytes() - after_open;
        opened = (after_open - before) / 3;
        FSOUND_Close();
    }
    state.counters["bytes_per_open_stream"] = opened;
    state.counters["bytes_added_by_play"] = playing;
    allegro_exit();
}
BENCHMARK(BM_StreamMemory)->Iterations(5)->Unit(benchmark::kMillisecond);

static void BM_OpenStream(benchmark::State& state)
{
    for (auto _ : state) {
        mp3_decoder d;
        open_mp3_decoder(d, bright.c_str(), true);
        close_mp3_decoder(d);
    }
}
BENCHMARK(BM_OpenStream)->Unit(benchmark::kMillisecond);

// Decoding one Allegro buffer of 8192 frames, looping through the file.
static void BM_DecodeBuffer(benchmark::State& state)
{
    mp3_decoder d;
    open_mp3_decoder(d, bright.c_str(), true);
    std::vector<uint16_t> buffer(2 * 8192);
    for (auto _ : state) benchmark::DoNotOptimize(decode_mp3(d, buffer.data(), 8192));
    state.counters["realtime_factor"] =
        benchmark::Counter(8192.0 / 44100.0, benchmark::Counter::kIsIterationInvariantRate);
    close_mp3_decoder(d);
}
BENCHMARK(BM_DecodeBuffer)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
