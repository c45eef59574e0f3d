// The MIDI file reader and the stream converter: any file is either refused or
// converted buffer by buffer, every stream event inside its buffer, the data
// blocks all freed, without reading or writing outside anything.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "host/host.h"
#include "media/winmidi.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    host_set_backend(HostBackend::headless);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    for (int loop = 0; loop < 2; ++loop) {
        MidiStreamState s;
        s.loop = static_cast<std::uint8_t>(loop);
        s.file = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
        if (!s.file) return 0;
        if (midi_read_file(s).empty()) {
            MidiBuffer b;
            b.data.assign(midi_buffer_size, 0);
            for (int i = 0; i < 64; ++i) {
                midi_reset_buffer(b);
                const MidiFill r = midi_fill_buffer(s, b, i == 0);
                if (b.converted > midi_buffer_size || b.converted % host_midi_event_size != 0) std::abort();
                if (r != MidiFill::ready) break;
                if (i % 7 == 3) s.tempo_pending = 1;
            }
        }
        // What the player frees when it closes the file.
        s.held_event = MidiEvent{};
        std::fclose(s.file);
    }
    return 0;
}
