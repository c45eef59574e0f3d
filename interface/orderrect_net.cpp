// The releases of the order and class rectangles: their orders go out as
// commands.
#include "interface/orderrect.h"

#if !POG_EDITION_SOLO

#include "interface/control.h"
#include "network/cmd.h"
#include "network/marker.h"

namespace {

// The four corners follow the command header at bytes 8 to 15, two bytes each. When
// cmd_outgoing_next is null nothing is written, and the callers carry on as if it had been sent.
void queue_rect(std::uint8_t kind, std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
    if (!cmd_outgoing_next) return;
    cmd_begin(kind, static_cast<std::uint8_t>(control_cur_player));
    cmd_scratch.set_i16(8, x1);
    cmd_scratch.set_i16(10, y1);
    cmd_scratch.set_i16(12, x2);
    cmd_scratch.set_i16(14, y2);
    cmd_queue_scratch();
}

}  // namespace

void orderrect_release() {
    PlayerControl& c = *control_current;
    if (c.click_latch == 1) {
        orderrect_normalise();
        return;
    }
    // An end of -1 marks a drag not yet finished. Storing the pointer position there after sending
    // keeps later frames from queuing the rectangle again while the target click is awaited.
    if (c.buttons == 0 && c.order_end_x == -1) {
        queue_rect(8, c.order_x1, c.order_y1, c.order_x2, c.order_y2);
        c.order_end_x = c.map_x;
        c.order_end_y = c.map_y;
        return;
    }
    if (c.click_latch == 0 && c.buttons == 1) {
        c.click_latch = 1;
        if (cmd_outgoing_next) {
            cmd_begin(9, static_cast<std::uint8_t>(control_cur_player));
            cmd_scratch.set_i16(8, c.map_x);
            cmd_scratch.set_i16(10, c.map_y);
            // The marker appears only if the command was queued, and running out of markers does
            // not undo the order.
            if (cmd_queue_scratch()) {
                if (FeedbackMarker* m = marker_alloc()) {
                    *m = FeedbackMarker{};
                    m->x = c.map_x;
                    m->y = c.map_y;
                    m->state = 8;
                    m->frame = 19;
                }
            }
        }
        // The order ends even when no command could be queued.
        c.order_active = 0;
    }
}

void orderrect_class_release() {
    PlayerControl& c = *control_current;
    if (c.click_latch == 1) {
        orderrect_class_normalise();
        return;
    }
    if (c.buttons == 0 && c.class_end_x == -1) {
        c.class_active = 0;
        // Tools 0..3 become command kinds 4..7, so tool 2 sends kind 6.
        if (c.tool < 4) queue_rect(static_cast<std::uint8_t>(4 + c.tool), c.class_x1, c.class_y1, c.class_x2, c.class_y2);
    }
}

#endif
