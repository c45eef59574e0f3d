// The stored player-control rows of saved games: any bytes either fail the
// reader or give a row whose stored form is exactly the bytes read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "interface/control.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ByteReader r(data, size);
    PlayerControl rows[control_rows] = {};
    for (auto& row : rows) {
        const std::size_t left = r.remaining();
        if (!control_read(r, row)) {
            if (left >= control_stored_size) std::abort();  // refused a whole record
            return 0;
        }
    }
    ByteWriter w;
    for (const auto& row : rows) control_write(w, row);
    if (w.size() != control_rows * control_stored_size || std::memcmp(w.data().data(), data, w.size()) != 0)
        std::abort();
    return 0;
}
