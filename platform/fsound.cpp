// Each playing stream owns an Allegro AUDIOSTREAM, so music and the games'
// samples share Allegro's one mixer and device. A feeder thread of the layer
// refills every playing stream from its decoder: the games never call the
// layer per frame, and Allegro's timer handlers must not touch audio streams.
#include "fsound.h"

#include <allegro.h>
#include <allegro/internal/aintern.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "mp3_decoder.h"

struct FSOUND_STREAM {
    mp3_decoder decoder;
    AUDIOSTREAM* output = nullptr;  // while it plays through a digital driver
    bool playing = false;
};

// Frames of one Allegro stream buffer (372 ms): slack for the feeder thread
// being scheduled late on a busy machine, at 128 KB per playing stream.
static const int buffer_frames = 16384;
// The feeder sleeps this long between refills; a buffer lasts far longer.
static const std::chrono::milliseconds refill_pause(10);

static std::mutex fsound_lock;  // guards everything below and every stream
static std::condition_variable feeder_wake;
static std::thread feeder;
static bool fsound_started = false;
static bool feeder_running = false;
static bool installed_sound = false;  // the layer installed Allegro's sound itself
static bool exit_hook_set = false;
static std::vector<FSOUND_STREAM*> open_streams;

static bool is_open(FSOUND_STREAM* stream)
{
    return stream && std::find(open_streams.begin(), open_streams.end(), stream) !=
                         open_streams.end();
}

// Never waits for a buffer: Allegro's silent driver hands out two and then
// none for ever.
static void refill(FSOUND_STREAM* s)
{
    while (void* buffer = get_audio_stream_buffer(s->output)) {
        decode_mp3(s->decoder, static_cast<uint16_t*>(buffer), buffer_frames);
        free_audio_stream_buffer(s->output);
    }
}

static void feed_streams()
{
    std::unique_lock<std::mutex> lock(fsound_lock);
    while (feeder_running) {
        for (FSOUND_STREAM* s : open_streams)
            if (s->output) refill(s);
        feeder_wake.wait_for(lock, refill_pause);
    }
}

static void stop_output(FSOUND_STREAM* s)
{
    if (s->output) stop_audio_stream(s->output);
    s->output = nullptr;
    s->playing = false;
}

static bool install_digital_sound(int voices)
{
    if (!system_driver) return false;  // Allegro itself is not running
    if (_sound_installed) return true;
    // With no sound card the silent driver cannot offer reserved voices.
    reserve_voices(voices, 0);
    if (install_sound(DIGI_AUTODETECT, MIDI_NONE, nullptr) != 0) {
        reserve_voices(-1, -1);
        if (install_sound(DIGI_AUTODETECT, MIDI_NONE, nullptr) != 0) return false;
    }
    installed_sound = true;
    return true;
}

signed char FSOUND_Init(int mixrate, int maxsoftwarechannels, unsigned int flags)
{
    // Allegro's mixer runs at the rate of its driver and resamples the
    // 44100 Hz streams; there are no initialisation options.
    (void)mixrate;
    (void)flags;
    std::lock_guard<std::mutex> lock(fsound_lock);
    if (fsound_started) return 1;
    bool sound = install_digital_sound(maxsoftwarechannels);
    // A program that ends without FSOUND_Close (or exits on an error) must stop
    // the feeder before Allegro's own exit removes the sound driver; exit
    // handlers run in reverse order, and Allegro registered its own earlier.
    if (!exit_hook_set) atexit(FSOUND_Close);
    exit_hook_set = true;
    fsound_started = true;
    feeder_running = true;
    feeder = std::thread(feed_streams);
    return sound ? 1 : 0;
}

FSOUND_STREAM* FSOUND_Stream_Open(const char* name_or_data, unsigned int mode, int offset,
                                  int length)
{
    const char* name = name_or_data ? name_or_data : "(null)";
    if (offset != 0 || length != 0) {
        fprintf(stderr, "%s: cannot play music: only whole files can be opened\n", name);
        return nullptr;
    }
    if (!name_or_data) {
        fprintf(stderr, "%s: cannot play music: no file name\n", name);
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(fsound_lock);
    if (!fsound_started) {
        fprintf(stderr, "%s: cannot play music: FSOUND_Init has not been called\n", name);
        return nullptr;
    }
    auto* s = new FSOUND_STREAM;
    if (!open_mp3_decoder(s->decoder, name, (mode & FSOUND_LOOP_NORMAL) != 0)) {
        delete s;
        return nullptr;
    }
    open_streams.push_back(s);
    return s;
}

int FSOUND_Stream_Play(int channel, FSOUND_STREAM* stream)
{
    std::lock_guard<std::mutex> lock(fsound_lock);
    if (!is_open(stream)) return -1;
    if (stream->playing) return channel;  // already playing: it goes on where it is
    rewind_mp3_decoder(stream->decoder);
    stream->playing = true;
    if (_sound_installed) {
        stream->output = play_audio_stream(buffer_frames, 16, TRUE, decoder_rate, 255, 128);
        if (stream->output) refill(stream);
    }
    return channel;
}

signed char FSOUND_Stream_Stop(FSOUND_STREAM* stream)
{
    std::lock_guard<std::mutex> lock(fsound_lock);
    if (!is_open(stream)) return 0;
    stop_output(stream);
    return 1;
}

int stream_playing(FSOUND_STREAM* stream)
{
    std::lock_guard<std::mutex> lock(fsound_lock);
    return is_open(stream) && stream->playing ? 1 : 0;
}

void FSOUND_Close()
{
    std::unique_lock<std::mutex> lock(fsound_lock);
    if (!fsound_started) return;
    feeder_running = false;
    lock.unlock();
    feeder_wake.notify_all();
    feeder.join();
    lock.lock();
    for (FSOUND_STREAM* s : open_streams) {
        stop_output(s);
        close_mp3_decoder(s->decoder);
        delete s;
    }
    open_streams.clear();
    if (installed_sound) remove_sound();
    installed_sound = false;
    fsound_started = false;
}
