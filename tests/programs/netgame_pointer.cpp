// netgame with scripted input timed by the level's own turns. The file named
// by POGGLETS_INPUT holds lines "<turn> <event...>", the turns counted from
// the level's first one; each event is handed over at the turn boundary it
// names, in file order, so that it reaches the game on the same turn of the
// level however long the set-up took and however long a turn waited for the
// other machines. The events are the host script's input events (mouse,
// left, right, text, ...), and one of its own:
//   <turn> place <spot> <dx> <dy>
// puts the local pointer on the screen at a spot of the local team's start,
// found on the map when the event comes, plus (dx, dy):
//   units     the centre of the team's pogglets
//   pogglet   the team's pogglet nearest that centre (well inside the view),
//             which the pointer then keeps to until the hand holds something
//   crater    the crater tile (1219) nearest it, tile the loose special tile
//             (1199, 1274 or 1275)
//   open      the nearest open ground a lure flag or a launch pad may take
//   shore     the nearest shore cell beside water, water the nearest water cell
//   launcher  the team's launcher waiting for its target
// A spot that cannot be found is logged and the pointer goes to the open
// ground instead; one that lies off the view is logged and the pointer stays.
// At the first turn every team of the level also gets a ready launch pad in
// its invention slots (the same on every machine), and the local player has
// it selected.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "creatures/building.h"
#include "creatures/research.h"
#include "creatures/unit.h"
#include "host/host.h"
#include "host/host_script.h"
#include "interface/control.h"
#include "interface/hand.h"
#include "interface/panel.h"
#include "network/net.h"
#include "network/turn.h"
#include "platform/dd.h"
#include "platform/win.h"
#include "world/feature.h"
#include "world/level.h"
#include "world/map.h"

namespace {

constexpr std::uint8_t launch_pad = 36;

struct Event {
    std::uint64_t at;  // turn
    bool place;
    std::string spot;  // place: the spot; else the host script's input event
    int dx, dy;
};

std::string input_file;
std::vector<Event> events;
std::size_t next_event = 0;
std::uint64_t turns_seen = 0;
// The pogglet the pointer stays on until the hand holds something.
std::uint16_t followed_serial = 0;
int follow_turns = 0;

// The remaining lines of a command, in order, as script text.
void keep(const char* command, std::ostringstream& out) {
    HostScriptLine l;
    while (host_script_take(command, l)) {
        out << l.command;
        for (const std::string& a : l.args) out << ' ' << a;
        out << '\n';
    }
}

void give_launch_pads() {
    for (std::uint32_t p = 0; p < level_player_count && p < 4; ++p) {
        InventionSlot* list = invention_slot_lists[p];
        if (!list) continue;
        for (int s = 0; s < invention_slot_count; ++s) {
            InventionSlot& slot = list[s];
            if (slot.state == 1) continue;
            slot = InventionSlot{};
            slot.state = 1;
            slot.kind = launch_pad;
            slot.ready = 1;
            slot.charge = 16;
            slot.charge_per_use = invention_defs[launch_pad].charge_per_use;
            if (p == net_local_player) control_table[p].selected_slot = static_cast<std::uint8_t>(s);
            break;
        }
    }
}

std::uint16_t tile(int cx, int cy) {
    if (cx < 0 || cy < 0 || cx >= map_width || cy >= map_height) return 0xFFFF;
    return map_cells[map_row_offsets[static_cast<std::size_t>(cy)] + static_cast<std::size_t>(cx)];
}
bool plain(int cx, int cy) { return tile(cx, cy) < 20; }
bool water(int cx, int cy) { return tile(cx, cy) >= 340 && tile(cx, cy) < 360; }

template <typename F>
void each_own_unit(F f) {
    const UnitRecord* a = unit_arrays[net_local_player & 3];
    for (std::uint32_t i = 0; a && i <= unit_capacity && a[i].x != level_free_marker; ++i)
        if (a[i].state <= 3) f(a[i]);
}

// The centre of the team's pogglets, in map pixels; false without any.
bool units_centre(int& x, int& y) {
    int n = 0, sx = 0, sy = 0;
    each_own_unit([&](const UnitRecord& u) {
        sx += u.x + 8;
        sy += u.y + 8;
        ++n;
    });
    if (!n) return false;
    x = sx / n;
    y = sy / n;
    return true;
}

// The screen position of a map point in the local view.
void screen_of(int x, int y, int& sx, int& sy) {
    const PlayerControl& c = control_table[net_local_player & 3];
    sx = (x - c.view_x) * dd_screen_width / std::max<int>(1, c.view_w);
    sy = (y - c.view_y) * dd_screen_height / std::max<int>(1, c.view_h);
}

// Well inside the view: clear of the screen's edges, where the overview
// window lies, and of the control panel with the invention bar beside it.
bool central_point(int x, int y) {
    int sx = 0, sy = 0;
    screen_of(x, y, sx, sy);
    if (sx < 80 || sy < 80 || sx >= dd_screen_width - 80 || sy >= dd_screen_height - 80) return false;
    const PanelDock& d = panel_dock_rects[control_table[net_local_player & 3].panel_side & 3];
    constexpr int clear = 48;
    return sx < d.x - clear || sx >= d.x + d.w + clear || sy < d.y - clear || sy >= d.y + d.h + clear;
}
bool central(int cx, int cy) { return central_point(cx * 16 + 8, cy * 16 + 8); }

// The cell nearest (cx, cy), ring by ring, well inside the view, that ok
// takes; false without one.
bool nearest_cell(int cx, int cy, const std::function<bool(int, int)>& ok, int& fx, int& fy) {
    for (int r = 0; r < 32; ++r)
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx) {
                if (std::max(std::abs(dx), std::abs(dy)) != r || !central(cx + dx, cy + dy) || !ok(cx + dx, cy + dy))
                    continue;
                fx = (cx + dx) * 16 + 8;
                fy = (cy + dy) * 16 + 8;
                return true;
            }
    return false;
}

bool unit_near(int cx, int cy, int cells) {
    bool near = false;
    each_own_unit([&](const UnitRecord& u) {
        near = near || (std::abs((u.x + 8) / 16 - cx) <= cells && std::abs((u.y + 8) / 16 - cy) <= cells);
    });
    return near;
}

// The spot in map pixels; false when there is none.
bool find_spot(const std::string& spot, int& x, int& y) {
    int ux = 0, uy = 0;
    if (!units_centre(ux, uy)) return false;
    const int ucx = ux / 16, ucy = uy / 16;
    if (spot == "units") {
        x = ux;
        y = uy;
        return true;
    }
    if (spot == "pogglet") {
        long best = -1;
        each_own_unit([&](const UnitRecord& u) {
            const long d = std::labs(long{u.x} + 8 - ux) + std::labs(long{u.y} + 8 - uy);
            if ((best >= 0 && d >= best) || !central_point(u.x + 8, u.y + 8)) return;
            best = d;
            x = u.x + 8;
            y = u.y + 8;
            followed_serial = u.serial;
        });
        return best >= 0;
    }
    if (spot == "crater") return nearest_cell(ucx, ucy, [](int cx, int cy) { return tile(cx, cy) == 1219; }, x, y);
    if (spot == "tile")
        return nearest_cell(ucx, ucy, [](int cx, int cy) {
            const std::uint16_t t = tile(cx, cy);
            return t == 1199 || t == 1274 || t == 1275;
        }, x, y);
    if (spot == "water") return nearest_cell(ucx, ucy, water, x, y);
    if (spot == "shore")
        return nearest_cell(ucx, ucy, [](int cx, int cy) {
            const std::uint16_t t = tile(cx, cy);
            return t >= 40 && t < 94 &&
                   (water(cx - 1, cy) || water(cx + 1, cy) || water(cx, cy - 1) || water(cx, cy + 1));
        }, x, y);
    if (spot == "open")
        return nearest_cell(ucx, ucy + 3, [](int cx, int cy) {
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    if (!plain(cx + dx, cy + dy)) return false;
            return !unit_near(cx, cy, 2) && building_site_ok(static_cast<std::int16_t>(cx * 16 + 8),
                                                             static_cast<std::int16_t>(cy * 16 + 8), 0);
        }, x, y);
    if (spot == "launcher") {
        for (std::uint32_t i = 0; feature_array && i < feature_capacity && feature_array[i].cell_x != level_free_marker;
             ++i) {
            const MapFeature& f = feature_array[i];
            if (f.type >= 18 && f.type <= 20 && f.param == net_local_player && f.linked_cell_x == -1) {
                x = f.cell_x * 16 + 8;
                y = f.cell_y * 16 + 8;
                return true;
            }
        }
        return false;
    }
    return false;
}

void place(const Event& p) {
    PlayerControl& c = control_table[net_local_player & 3];
    int x = 0, y = 0;
    if (!find_spot(p.spot, x, y)) {
        // Then open ground, where a click gives no order but a launcher's
        // target.
        host_log("input: no %s spot at turn %llu", p.spot.c_str(), static_cast<unsigned long long>(p.at));
        if (!find_spot("open", x, y)) return;
    }
    const int sw = dd_screen_width, sh = dd_screen_height;
    int px = 0, py = 0;
    screen_of(x, y, px, py);
    px += p.dx;
    py += p.dy;
    if (px < 0 || py < 0 || px >= sw || py >= sh) {
        host_log("input: the %s spot (%d, %d) is off the view", p.spot.c_str(), px, py);
        return;
    }
    c.pointer_x = static_cast<std::int16_t>(px);
    c.pointer_y = static_cast<std::int16_t>(py);
    c.map_x = static_cast<std::int16_t>(x + p.dx * c.view_w / std::max(1, sw));
    c.map_y = static_cast<std::int16_t>(y + p.dy * c.view_h / std::max(1, sh));
    follow_turns = p.spot == "pogglet" ? 16 : 0;
}

// A walking pogglet moves on between one turn and the next frame's click:
// the pointer keeps to it until the hand takes it (or for 16 turns).
void follow_pogglet() {
    if (follow_turns <= 0) return;
    --follow_turns;
    if (hand_held[net_local_player & 3].kind != 0) {
        follow_turns = 0;
        return;
    }
    const UnitRecord* a = unit_arrays[net_local_player & 3];
    for (std::uint32_t i = 0; a && i <= unit_capacity && a[i].x != level_free_marker; ++i) {
        if (a[i].serial != followed_serial || a[i].state > 3) continue;
        PlayerControl& c = control_table[net_local_player & 3];
        int px = 0, py = 0;
        screen_of(a[i].x + 8, a[i].y + 8, px, py);
        c.pointer_x = static_cast<std::int16_t>(px);
        c.pointer_y = static_cast<std::int16_t>(py);
        c.map_x = static_cast<std::int16_t>(a[i].x + 8);
        c.map_y = static_cast<std::int16_t>(a[i].y + 8);
        return;
    }
}

void read_input() {
    std::ifstream in(input_file);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        unsigned long at = 0;
        std::string what;
        if (!(words >> at >> what)) continue;
        Event e{at, what == "place", "", 0, 0};
        if (e.place) {
            words >> e.spot >> e.dx >> e.dy;
        } else {
            std::string rest;
            std::getline(words, rest);
            e.spot = what + rest;
        }
        events.push_back(e);
    }
    host_log("input: %zu events", events.size());
}

// Hands over the events due by this turn: places at once, the others as
// input events due now, after what the script still holds.
void hand_over() {
    std::ostringstream text;
    bool added = false;
    for (; next_event < events.size() && events[next_event].at <= turns_seen; ++next_event) {
        const Event& e = events[next_event];
        if (e.place) {
            place(e);
        } else {
            if (!added) {
                keep("box", text);
                keep("dialog", text);
                keep("input", text);
                added = true;
            }
            text << "input 0 " << e.spot << '\n';
        }
    }
    if (added) host_script_load_text(text.str());
}

}  // namespace

int main() {
    host_start();
    const char* input = host_setting("INPUT");
    input_file = input ? input : "";
    turn_executed_hook = [](std::uint32_t, const Command*, int) {
        static bool started = false;
        if (started) return;
        started = true;
        give_launch_pads();
        if (!input_file.empty()) read_input();
    };
    // Every turn boundary of the level, where the turn's own orders are sent.
    turn_issue_hook = [] {
        if (events.empty()) return;
        hand_over();
        follow_pogglet();
        ++turns_seen;
    };
    const int result = WinMain(1, 0, "", 1);
    host_exit(result);
}
