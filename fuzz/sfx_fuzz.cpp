// The sound resources' RIFF WAVE reader and the "SOUNDFX" row reader on
// arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/sfx.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SfxWave wave;
    if (sfx_wave_parse({data, size}, wave)) {
        // The samples lie inside the input and hold whole frames.
        if (wave.samples.data() < data || wave.samples.data() + wave.samples.size() > data + size) __builtin_trap();
        if (wave.samples.size() % (wave.channels * (wave.bits_per_sample / 8u)) != 0) __builtin_trap();
    }
    ByteReader r(data, size);
    SoundEffectRecord rec;
    for (int i = 0; i < sfx_count; ++i) {
        sfx_record_read(r, rec);
        if (std::strlen(rec.name) >= sfx_name_size) __builtin_trap();
    }
    return 0;
}
