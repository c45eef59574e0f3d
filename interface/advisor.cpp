/*
 * Holds the advisor's state for four players and draws the local player's figure. advisor_toggle
 * starts an arrival or a departure; advisor_draw looks up the current state and step in
 * advisor_anim and layers body, face, prop and bubble. Drawing and erasing both take their
 * position from advisor_corner, so the cleared area follows the figure when the panel is docked
 * elsewhere.
 */
#include "interface/advisor.h"

#include <algorithm>
#include <cstdlib>

#include "interface/advisor_layout.h"
#include "interface/advisor_tick.h"
#include "interface/control.h"
#include "interface/msg.h"
#include "interface/msg_text.h"
#include "interface/panel.h"
#include "platform/cfg.h"
#include "platform/dd.h"
#include "platform/gfx.h"
#include "platform/gfx_blit.h"
#include "world/level.h"
#include "world/session.h"
#include "world/tick.h"

std::int16_t msg_timer[4];
std::int16_t msg_text[4];
std::uint8_t advisor_state[4];
std::uint8_t advisor_gesture[4];
std::uint8_t advisor_step[4];
std::uint8_t msg_enabled[4];
std::int16_t advisor_said[4];
std::int16_t advisor_idle[4];
std::int16_t advisor_bubble = 0;
std::uint8_t advisor_erase_frames = 0;

int advisor_shown() {
    const std::uint8_t s = advisor_state[control_local_player];
    return s != 0 && s != 11 ? 1 : 0;
}

void advisor_toggle() {
    const int p = control_local_player;
    const std::uint8_t s = advisor_state[p];
    if (s != 0 && s != 11 && s != 1) {
        advisor_state[p] = 11;
        // The step goes back to 0 with each change of state, so the new animation starts at its
        // beginning.
        advisor_step[p] = 0;
    } else if (s == 0) {
        advisor_state[p] = 1;
        advisor_step[p] = 0;
        msg_timer[p] = 200;
        advisor_gesture[p] = 10;
        msg_text[p] = 0;
    }
}

namespace {

// A picture of the advisor image at screen position (x, y), clipped to the
// screen and at clip_bottom.
void advisor_piece(int sx, int sy, int w, int h, int x, int y, int clip_bottom) {
    gfx_blit_piece(level_advisor_image, sx, sy, w, h, x, y, dd_screen_width,
                   std::clamp<int>(clip_bottom, 0, dd_screen_height), false);
}

}  // namespace

AdvisorCorner advisor_corner() {
    const AdvisorLayout& l = advisor_layout;
    const PlayerControl& c = control_table[static_cast<std::size_t>(control_local_player & 3)];
    // Starts at the bottom right of the play area; a panel docked on side 1 moves the figure left,
    // on side 2 up. On a 640-wide screen with a width of 100, x is 540, or 476 beside a panel
    // starting at 576.
    AdvisorCorner a{dd_screen_width - l.width, view_area_height - l.height};
    if (c.panel_mode == 2 && (c.panel_side & 3) == 1) a.x = panel_dock_rects[1].x - l.width;
    if (c.panel_mode == 2 && (c.panel_side & 3) == 2) a.y = panel_dock_rects[2].y - l.height;
    return a;
}

void advisor_draw() {
    if (game_alt_mode || level_timed_mode || !control_current) return;
    const int p = control_local_player & 3;
    const std::uint8_t state = advisor_state[p];
    // A state beyond the table would index past advisor_anim; the step is likewise capped at the
    // last one below.
    if (state == 0 || state >= advisor_states) return;
    const AdvisorLayout& l = advisor_layout;
    if (l.width <= 0 || l.height <= 0) return;
    const AdvisorStep& s = advisor_anim[state][std::min<int>(advisor_step[p], advisor_steps - 1)];
    const AdvisorCorner a = advisor_corner();
    const int bottom = a.y + l.height;
    // Steps hold offsets for display mode 1; other modes double them, so 5 becomes 10.
    const int body_y = dd_display_mode == 1 ? s.body_y : s.body_y * 2;
    // The body shifts by body_y while the bottom limit stays put, so a lowered body is cut off at
    // the corner's lower edge.
    if (s.body != -10 && s.body >= 0 && s.body < 7)
        advisor_piece(l.body[s.body][0], l.body[s.body][1], l.width, l.height, a.x, a.y + body_y, bottom);
    if (s.face >= 0 && s.face < 5)
        advisor_piece(l.face[s.face][0], l.face[s.face][1], l.face_w, l.face_h, a.x + l.face_x, a.y + l.face_y,
                      bottom);
    if (s.prop >= 0 && s.prop < 12) {
        const AdvisorProp& pr = l.props[static_cast<std::size_t>(s.prop)];
        advisor_piece(pr.src_x, pr.src_y, pr.w, pr.h, a.x + pr.dx, a.y + pr.dy + s.prop_y, bottom + pr.clip_extra);
        panel_redraw_tools = 4;
        panel_redraw_slots = 4;
    }
    if (advisor_bubble != 0) msg_draw_bubble(msg_text_of(advisor_bubble), a.x + l.bubble_dx, a.y, 1);
}

void advisor_erase() {
    if (view_inset.x == 0 && view_inset.y == 0) return;
    // Reloaded on each frame with a figure, then reduced by one at the end. That leaves 1, so if
    // nothing else changes it the first frame after the figure is hidden is still cleared.
    if (advisor_state[control_local_player & 3] != 0) advisor_erase_frames = 2;
    if (advisor_erase_frames == 0) return;
    const AdvisorLayout& l = advisor_layout;
    const AdvisorCorner a = advisor_corner();
    // Widens the area to the left and top by the size of prop 4's horizontal offset.
    const int m = std::abs(static_cast<int>(l.props[4].dx));
    const int left = std::max(a.x - m, 0), top = std::max(a.y - m, 0);
    const int right = std::min<int>(a.x + l.width, dd_screen_width);
    const int bottom = std::min<int>(a.y + l.height, dd_screen_height);
    if (left < right && top < bottom) {
        // The fill colour is shared drawing state, so it is put back after the black fill.
        const std::uint8_t colour = gfx_blit.colour;
        gfx_blit.colour = 0;
        dd_fill_rect(static_cast<std::uint16_t>(left), static_cast<std::uint16_t>(top),
                     static_cast<std::uint16_t>(right), static_cast<std::uint16_t>(bottom));
        gfx_blit.colour = colour;
    }
    --advisor_erase_frames;
}
