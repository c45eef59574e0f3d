// pog_drive_research DISC_ROOT LEVEL SEED FRAMES CAPTURE_DIR: runs a level of
// the disc headless with team 0 researching inventions one after another in
// its buildings by the research tick, and using each, once ready, at a point
// the script chooses through the shared use: the lure object (carried by a
// scientist), a far blast on a crowd, a storm, the quake and a mine pair
// (carried first). Captures the frames that show them and prints what happened.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "creatures/building.h"
#include "creatures/invention_effects.h"
#include "creatures/invention_use.h"
#include "creatures/lure.h"
#include "creatures/research.h"
#include "creatures/research_tick.h"
#include "creatures/unit.h"
#include "driver/drive.h"
#include "driver/drive_units.h"
#include "host/host.h"
#include "interface/control.h"
#include "things/thing.h"
#include "world/frame.h"
#include "world/hash.h"
#include "world/level.h"
#include "world/map.h"
#include "world/session.h"
#include "world/stats.h"
#include "world/weather.h"

namespace {

// One thing the script researches and uses. The kind selects it in every invention call and in the
// branches of main; the name goes only into printed lines.
struct Step {
    std::uint8_t kind;
    const char* name;
};
// The mine pair goes first: the team's own lure, once placed, draws its
// carriers' flights.
constexpr Step steps[] = {{30, "mines"}, {47, "lure"}, {8, "blast"}, {16, "storm"}, {49, "quake"}};

// Returns the first matching record, or null when the team has no building in that state. The scan
// ends at the first free marker, so records behind a marker are not seen.
Building* team_building(int team) {
    for (int i = 0; building_array && i <= level_building_capacity && building_array[i].cell_x != level_free_marker; ++i)
        if (building_array[i].owner == team && building_array[i].state == building_state_building) return &building_array[i];
    return nullptr;
}

// The middle of the team's units; false when it has none.
bool team_middle(int team, std::int16_t& x, std::int16_t& y) {
    const UnitRecord* units = unit_arrays[static_cast<std::size_t>(team & 3)];
    std::int64_t sx = 0, sy = 0;
    int n = 0;
    for (std::uint32_t i = 0; units && i < unit_capacity && units[i].x != level_free_marker; ++i) {
        // States 0 to 3 are the class states. Units in other states, such as thrown ones or
        // carriers, would pull the middle away from the group.
        if (units[i].state >= 4) continue;
        sx += units[i].x;
        sy += units[i].y;
        ++n;
    }
    // Without a counted unit the division is skipped and x and y keep the caller's values.
    if (!n) return false;
    x = static_cast<std::int16_t>(sx / n);
    y = static_cast<std::int16_t>(sy / n);
    return true;
}

// Plain ground near (x, y), nearest first.
bool ground_near(std::int16_t& x, std::int16_t& y) {
    // Searches square rings of 16-pixel cells, from the cell that holds the point out to ring 19.
    // On success x and y become that cell's top left corner, so 1000 first tries cell 62 and gives
    // 992. On failure they are left alone.
    const int cx = x / 16, cy = y / 16;
    for (int r = 0; r < 20; ++r)
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx) {
                // Only the rim of the square is new at each r: at r = 2 this leaves 16 of the 25
                // cells, the inner nine having been tried before.
                if (std::abs(dx) != r && std::abs(dy) != r) continue;
                // map_probe takes its point from these two globals and leaves the code in
                // map_probe_tile, so both must be set before the call and the tile read after it.
                map_probe_x = static_cast<std::int16_t>((cx + dx) * 16);
                map_probe_y = static_cast<std::int16_t>((cy + dy) * 16);
                if (!map_probe() || tile_class_of(map_probe_tile) != tile_class_ground) continue;
                x = map_probe_x;
                y = map_probe_y;
                return true;
            }
    return false;
}

// Counts over every team in the level, so callers compare two counts to see how many units entered
// or left a state.
int count_units_in_state(int state) {
    int n = 0;
    for (int t = 0; t < level_player_count; ++t) {
        const UnitRecord* units = unit_arrays[static_cast<std::size_t>(t)];
        for (std::uint32_t i = 0; units && i < unit_capacity && units[i].x != level_free_marker; ++i)
            n += units[i].state == state;
    }
    return n;
}

int count_things(int type) {
    int n = 0;
    // Records ahead of the free marker can be inactive, so the active flag is tested as well as
    // the type.
    for (std::uint32_t i = 0; thing_pool && i < thing_capacity && thing_pool[i].x != level_free_marker; ++i)
        n += thing_pool[i].active && thing_pool[i].type == type;
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: pog_drive_research DISC_ROOT LEVEL SEED FRAMES CAPTURE_DIR\n");
        return 2;
    }
    host_set_backend(HostBackend::headless);
    drive_open(argv[1]);
    // This start puts units of all four teams on the map, which gives the blast a team 1 to aim
    // at.
    drive_units_level_begin(std::atoi(argv[2]), static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10)));
    const std::uint32_t frames = static_cast<std::uint32_t>(std::strtoul(argv[4], nullptr, 10));
    const std::filesystem::path out = argv[5];
    std::filesystem::create_directories(out);
    // Takes the name without its extension. A failed write is only reported; the run goes on and
    // the exit code stays 0.
    auto capture = [&](const std::string& name) {
        const std::string path = (out / (name + ".png")).string();
        if (!drive_capture_png(path.c_str())) std::fprintf(stderr, "cannot write %s\n", path.c_str());
    };
    std::printf("graphics_set %d\n", level_graphics_set);
    // step is the entry being researched or next to be. It moves on as soon as an entry is used,
    // so the reports further down read steps[step - 1].
    std::size_t step = 0;
    bool assigned = false;
    // Zero in used_at means nothing has been used yet. No real use can fall on frame 0, because
    // assigning starts at frame 10.
    std::uint32_t used_at = 0, research_started = 0;
    std::int16_t use_x = 0, use_y = 0;
    int crowd_before = 0;
    std::uint32_t f = 0;
    for (; f < frames; ++f) {
        // Looked up again each frame, so a building that has left the array or changed state is
        // not handed to a later assignment.
        Building* home = team_building(0);
        // The research needs scientists inside; the script sends some in.
        if (home && f == 5 && home->inside[3] < 8) {
            // The total grows by the same number as the scientists, and must be changed first
            // because it needs the old count. With 2 scientists and a total of 5, the total
            // becomes 11 and the scientists 8.
            home->total = static_cast<std::uint8_t>(home->total + 8 - home->inside[3]);
            home->inside[3] = 8;
        }
        if (step < std::size(steps) && !assigned && home && f >= 10) {
            const std::uint8_t kind = steps[step].kind;
            // The kind is given to the team before it is assigned. Only a result of 1 counts as
            // success; a refused step is passed over and the next one is tried on the following
            // frame.
            invention_give(0, kind);
            assigned = invention_assign(0, kind, home) == 1;
            research_started = f;
            std::printf("assign %s kind %d %s at %u\n", steps[step].name, kind, assigned ? "ok" : "refused", f);
            if (!assigned) ++step;
        }
        // Research points come from the scientists on the map; the script keeps
        // enough for the steps.
        if (stats_value_d[0] < 20) stats_value_d[0] = 20;
        if (assigned && step < std::size(steps)) {
            InventionSlot* list = invention_slot_lists[0];
            // A slot counts only if it is in state 1, holds this step's kind and is ready. Until
            // one does, the step waits without a time limit.
            int ready = -1;
            for (int s = 0; list && s < invention_slot_count; ++s)
                if (list[s].state == 1 && list[s].kind == steps[step].kind && list[s].ready) ready = s;
            if (ready >= 0) {
                const std::uint8_t kind = steps[step].kind;
                std::int16_t x = 0, y = 0;
                // The blast is aimed at the middle of team 1, the crowd it should throw;
                // everything else is used around team 0.
                team_middle(kind == 8 ? 1 : 0, x, y);
                if (kind == 47 || kind == 30) {
                    // Carried kinds are aimed four cells to the right of the middle, then moved to
                    // nearby ground.
                    x = static_cast<std::int16_t>(x + 64);
                    ground_near(x, y);
                }
                // Taken before the use, so that the rise in state 4 two driven frames later gives
                // the number thrown.
                crowd_before = count_units_in_state(4);
                const int done = invention_use(0, kind, x, y, 0);
                if (done && unit_current && unit_current->state == 50)
                    std::printf("carrier from %d %d\n", unit_current->x, unit_current->y);
                // The consume call gets only a slot number, so the player and the list are set
                // through globals first. The slot is consumed and the step advanced even when the
                // use was refused, which keeps one refusal from holding up the rest.
                control_cur_player = 0;
                invention_slots_current = list;
                invention_slot_consume(static_cast<std::uint8_t>(ready));
                std::printf("use %s kind %d at %d %d after %u frames of research: %s\n", steps[step].name, kind, x, y,
                            f - research_started, done ? "done" : "refused");
                use_x = x;
                use_y = y;
                used_at = f;
                assigned = false;
                ++step;
            }
        }
        // After the last step the index would be 5, one past the table, so it is held at the last
        // entry.
        drive_units_view_team(steps[step < std::size(steps) ? step : std::size(steps) - 1].kind == 8 ? 1 : 0);
        // From the frame after a use the view is centred on the use point, replacing the team view
        // set just above. It has to be in place before drive_frame for the captures to show it.
        if (used_at && f > used_at) {
            PlayerControl& c = control_table[0];
            std::int16_t vx = static_cast<std::int16_t>(use_x - c.view_w / 2), vy = static_cast<std::int16_t>(use_y - c.view_h / 2);
            map_clamp_view(&vx, &vy);
            c.view_x = vx;
            c.view_y = vy;
        }
        const bool ended = drive_frame();
        if (used_at && step >= 1 && f == used_at + 1) {
            const Step& s = steps[step - 1];
            if (s.kind == 8) std::printf("blast thrown %d\n", count_units_in_state(4) - crowd_before);
            if (s.kind == 16) {
                std::printf("storm intensity %d rect %d %d %d %d bombs %d\n", weather_intensity, weather_strike_left,
                            weather_strike_top, weather_strike_right, weather_strike_bottom, count_things(81));
                capture("storm");
            }
            if (s.kind == 8) capture("blast");
            if (s.kind == 47 || s.kind == 30) std::printf("carriers %d\n", count_units_in_state(50));
        }
        // Two frames in a row are captured, each named after the low bit of the frame counter, so
        // the two phases of the shake can be compared.
        if (used_at && step >= 1 && steps[step - 1].kind == 49 && f >= used_at + 2 && f <= used_at + 70) {
            if (f == used_at + 60 || f == used_at + 61)
                capture(std::string("quake_") + ((game_frame_counter & 1) ? "odd" : "even"));
            if (f == used_at + 60) std::printf("quake amplitude %d left %d\n", invention_event49_amplitude(), game_shake_left);
        }
        // Static, so it holds the previous frame's count. A fall, say from 1 to 0, is taken as a
        // carrier having arrived; the comparison must come before the update.
        static int carrying = 0;
        const int carriers_now = count_units_in_state(50);
        const bool arrived = carrying > 0 && carriers_now < carrying;
        carrying = carriers_now;
        if (used_at && step >= 1 && (steps[step - 1].kind == 47 || steps[step - 1].kind == 30) && arrived) {
            const Step& s = steps[step - 1];
            if (s.kind == 47) {
                const std::int32_t lure = level_team_lure_things[0];
                // The stored value is an index into thing_pool and can be negative, so both ends
                // are checked before it is used.
                if (lure >= 0 && lure < thing_capacity)
                    std::printf("lure at %d %d frame %d (use point %d %d) after %u frames\n", thing_pool[lure].x,
                                thing_pool[lure].y, thing_pool[lure].frame, use_x, use_y, f - used_at);
                capture("lure");
            } else {
                // The placement check reads its point from these globals. It is asked again on
                // arrival because the ground may have changed during the flight.
                invention_use_x = use_x;
                invention_use_y = use_y;
                const int fit = invention_check_placement(30, 0);
                int lured = 0;
                // Lure points are matched by the left edge of their cell: clearing the low four
                // bits turns 1003 into 992.
                for (int i = 0; lure_points && i < lure_points_used; ++i)
                    lured += lure_points[i].active && lure_points[i].type == 1 && lure_points[i].x == (use_x & ~15);
                std::printf("mines %d %d lure %d after %u frames (point still fit %d)\n", count_things(45), count_things(46),
                            lured, f - used_at, fit);
                capture("mines");
            }
        }
        // Handled after the reports, so the last frame is still reported. The break skips the
        // loop's own increment, so f is raised here to count frames run: ending at f = 99 prints
        // 100.
        if (ended) {
            ++f;
            break;
        }
    }
    std::printf("frames %u hash %016" PRIx64 "\n", f, world_hash());
    drive_level_end();
    drive_close();
    return 0;
}
