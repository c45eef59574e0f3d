// Turn buffers of any records, sorted and run through the executors on a level
// of the free disc with every team in play, then a few frames for their
// effects: whatever a turn carries is refused or bounded, never a crash or an
// access outside the level's arrays.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "driver/drive.h"
#include "host/host.h"
#include "network/cmd.h"
#include "network/cmd_exec.h"
#include "network/marker.h"
#include "network/net.h"
#include "network/turn.h"
#include "platform/bytes.h"
#include "world/level.h"
#include "world/session.h"

namespace {

// The level runs on across inputs and is started anew every so many, so that
// each input costs a turn, not a level start.
constexpr int inputs_per_level = 64;
int inputs_run = 0;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool opened = [] {
        host_set_backend(HostBackend::headless);
        drive_open(POG_DATA_DIR "/disc");
        return true;
    }();
    (void)opened;
    if (size < 1) return 0;
    if (inputs_run++ % inputs_per_level == 0) {
        if (inputs_run > 1) drive_level_end();
        turn_period = 1;
        // The first byte of the input that starts it: the level, one of the
        // first four, and the player this machine is.
        drive_level_begin(data[0] % 4, 7, (data[0] >> 2) & 3);
        net_local_player = static_cast<std::uint8_t>((data[0] >> 2) & 3);
    }
    ByteReader r(std::span<const std::uint8_t>(data + 1, size - 1));
    for (int round = 0; round < 4 && r.remaining() >= cmd_record_size; ++round) {
        cmd_list_clear(turn_buffer, turn_slot_count);
        for (int i = 0; i < turn_buffer_records && r.remaining() >= cmd_record_size; ++i) {
            Command c;
            cmd_read(r, c);
            // As the message checks leave them: a known kind (or the end) and
            // the sending slot's player.
            if (c.kind >= cmd_kind_count) c.kind = cmd_kind_empty;
            const int slot = c.player & 3;
            c.player = static_cast<std::uint8_t>(slot);
            // This machine's own "leaves" ends the program.
            if (c.kind == 33 && c.player == net_local_player) c.set_u8(9, 0);
            Command* list = turn_buffer + slot * cmd_list_records;
            int n = 0;
            while (n < cmd_list_orders && list[n].kind != cmd_kind_empty) ++n;
            if (n < cmd_list_orders && c.kind != cmd_kind_empty) list[n] = c;
        }
        turn_sort(turn_buffer);
        turn_execute(turn_buffer);
        // A pause or prompt an input holds ends with it.
        game_running = 1;
        game_input_enabled = 1;
        for (int f = 0; f < 2; ++f) drive_frame();
        for (const FeedbackMarker& m : feedback_markers)
            if (m.state != marker_free_state && m.state >= 30) std::abort();
        if (turn_period < 1 || turn_period > 4096) std::abort();
    }
    return 0;
}
