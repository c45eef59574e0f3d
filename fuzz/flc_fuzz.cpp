// The FLC decoder: any file either is refused or plays frame by frame, every
// write inside the frame buffer and the palette.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "host/host.h"
#include "media/flc.h"
#include "platform/pal.h"
#include "platform/pool.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    host_set_backend(HostBackend::headless);
    pool_init(8 << 20, 256);
    // The decoder reports unknown chunks on the standard output.
    std::FILE* quiet = std::freopen("/dev/null", "w", stdout);
    (void)quiet;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::FILE* f = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    if (!f) return 0;
    static std::uint8_t palette[768];
    if (flc_open_file(f) == 1)
        for (int i = 0; i < 64 && flc_next_frame(nullptr, palette) == 1; ++i) {
        }
    flc_close();
    pal_current = nullptr;
    return 0;
}
