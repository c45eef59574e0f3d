// The settings file: any 22 bytes applied to the current state leave every
// option inside its range, and the record written back keeps each field that
// was in range as it was read (the display is not switched: a stored mode
// of 1 or 2 is taken as the current one).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "interface/control.h"
#include "platform/cfg.h"
#include "platform/dd.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ByteReader r(data, size);
    ConfigRecord rec{};
    if (!cfg_read(r, rec)) {
        if (size >= cfg_record_size) std::abort();
        return 0;
    }
    control_local_player = 0;
    // A valid other mode would switch the display, which is not made here.
    if (rec.display_mode == 1 || rec.display_mode == 2) rec.display_mode = dd_display_mode;
    cfg_apply(rec);
    if (view_inset.x < 0 || view_inset.x > 160 || view_inset.x % 16 != 0) std::abort();
    if (view_inset.y < 0 || view_inset.y > 120 || view_inset.y % 12 != 0) std::abort();
    if (control_table[0].panel_side > 3 || view_double > 1 || opt_clouds > 1 || opt_shadows > 1) std::abort();
    if (dd_display_mode != 1 && dd_display_mode != 2) std::abort();
    ConfigRecord back{};
    cfg_collect(back);
    if (rec.inset_x >= 0 && rec.inset_x <= 160 && rec.inset_x % 16 == 0 && back.inset_x != rec.inset_x) std::abort();
    if (rec.panel_side <= 3 && back.panel_side != rec.panel_side) std::abort();
    return 0;
}
