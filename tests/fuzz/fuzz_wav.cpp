// WAV check, then Allegro's WAV loader on what it accepts.
#include "asset_check.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    char why[200];
    if (!check_wav_data(data, size, why, sizeof why)) return 0;
    std::vector<unsigned char> wav(data, data + size);
    SAMPLE* s = wav_from_memory(wav);
    if (s) destroy_sample(s);
    return 0;
}
