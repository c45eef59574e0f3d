// The overview map over outside data: an atlas of a zoom and a marker strip
// made of the input are loaded from a data folder, and a small world whose map
// codes, creature frames and facings, thing and object frames, owners,
// building footprints, views and window come from the input is drawn and its
// input run. Nothing may be read or written outside the images.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "creatures/building.h"
#include "creatures/research.h"
#include "creatures/unit.h"
#include "interface/control.h"
#include "interface/minimap.h"
#include "interface/panel.h"
#include "network/net.h"
#include "platform/data.h"
#include "platform/dd.h"
#include "platform/gfx.h"
#include "platform/pool.h"
#include "things/object.h"
#include "things/thing.h"
#include "tools/pogdata/disc.h"
#include "world/level.h"
#include "world/map.h"
#include "world/session.h"

namespace fs = std::filesystem;

namespace {

// The input read from the front, repeating once used up.
struct Input {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    // The position only grows and is wrapped at the read, so a short input can fill files of any
    // length. An empty input yields zeros instead of a division by zero.
    std::uint8_t u8() { return size ? data[at++ % size] : 0; }
    std::int16_t i16() { return static_cast<std::int16_t>(u8() | u8() << 8); }
};

// The data folder the input's files are written to: made afresh for the run
// and removed with everything in it when the run ends.
struct Folder {
    fs::path path;
    Folder() {
        // mkdtemp replaces the six X characters in place, so the string must be writable and holds
        // the real folder name afterwards.
        std::string pattern = (fs::temp_directory_path() / "pog_minimap_fuzz_XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        path = pattern;
        // write() opens its files in this subfolder, and fopen does not create missing folders.
        fs::create_directories(path / "PGLS");
    }
    ~Folder() {
        std::error_code ec;
        // The error_code form reports a failure without throwing; an exception leaving a
        // destructor would end the process.
        fs::remove_all(path, ec);
    }
};

// The folder is made on the first call, shared by all inputs of the process, and removed when its
// static object is destroyed at exit.
const fs::path& folder() {
    static const Folder dir;
    return dir.path;
}

// Fills a file of exactly the wanted size from the input, replacing the one an earlier input left.
// The bytes are drawn before the file is opened, so a failed open does not shift what later reads
// get.
void write(const std::string& name, Input& in, std::size_t bytes) {
    std::vector<std::uint8_t> out(bytes);
    for (auto& b : out) b = in.u8();
    if (std::FILE* f = std::fopen((folder() / "PGLS" / (name + ".PGL")).c_str(), "wb")) {
        std::fwrite(out.data(), 1, out.size(), f);
        std::fclose(f);
    }
}

// Set up once per process; the two images are reused by every input.
struct Setup {
    Setup() {
        pool_init(8 << 20, 256);
        // This must name the same PGLS folder that write() fills, here in the backslash form.
        std::snprintf(data_main_folder, sizeof data_main_folder, "%s\\PGLS\\", disc_windows_root(folder()).c_str());
        gfx_screen = gfx_image_create(640, 480, 8, nullptr);
        panel_cursor_sheet = gfx_image_create(320, 304, 8, nullptr);
        gfx_lock_per_blit = 0;
        level_graphics_set = 1;
        control_current = &control_table[0];
        control_local_player = 0;
        invention_bar_enabled[0][4] = 1;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Setup setup;
    if (size < 4) return 0;
    Input in{data, size};
    const int zoom = in.u8() % 5 + 1;
    dd_display_mode = in.u8() & 1 ? 1 : 2;
    write("LEV1SHD", in, minimap_marker_bytes);
    write("LEV1PXC1", in, minimap_atlas_bytes(1));
    // The atlas of zoom 1 is written in any case. When zoom is 1, a second write would only
    // overwrite it with later input bytes.
    if (zoom != 1) write("LEV1PXC" + std::to_string(zoom), in, minimap_atlas_bytes(zoom));
    // The files must be on disk by now, since this loads them.
    minimap_load();
    minimap_set_zoom(zoom);

    // The map and what stands on it.
    const int w = in.u8() % 64 + 1, h = in.u8() % 48 + 1;
    std::vector<std::uint16_t> cells(static_cast<std::size_t>(w * (h + map_slack_rows)));
    for (auto& c : cells) c = static_cast<std::uint16_t>(in.i16());
    std::vector<std::int32_t> rows(static_cast<std::size_t>(h + map_slack_rows));
    // Offsets count cells, not bytes: on a map 10 wide, row 3 starts at cell 30. The slack rows
    // below the map get offsets too, matching the size of cells.
    for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = static_cast<std::int32_t>(y) * w;
    map_cells = cells.data();
    map_row_offsets = rows.data();
    map_width = static_cast<std::uint16_t>(w);
    map_height = static_cast<std::uint16_t>(h);

    // Four usable rows and a fifth marked free; the units, things and objects below follow the
    // same pattern.
    std::vector<Building> buildings(5);
    for (std::size_t i = 0; i < 4; ++i) {
        Building& b = buildings[i];
        // The remainder keeps its sign, so positions run from -79 to 79. The map is at most 64 by
        // 48 cells, so buildings can lie partly or wholly off any side.
        b.cell_x = static_cast<std::int16_t>(in.i16() % 80);
        b.cell_y = static_cast<std::int16_t>(in.i16() % 80);
        // Sizes are 0 to 15, so empty footprints occur as well.
        b.width = static_cast<std::uint8_t>(in.u8() % 16);
        b.height = static_cast<std::uint8_t>(in.u8() % 16);
        b.type = in.u8() % 12;
        b.state = in.u8() % 2;
        // Any byte is allowed, so most owners are beyond the four players.
        b.owner = in.u8();
    }
    buildings[4].cell_x = level_free_marker;
    building_array = buildings.data();
    level_building_capacity = 4;

    std::vector<UnitRecord> units[4];
    for (int t = 0; t < 4; ++t) {
        units[t].resize(9);
        for (std::size_t i = 0; i < 8; ++i) {
            UnitRecord& u = units[t][i];
            u.x = in.i16();
            u.y = in.i16();
            u.frame = in.u8();
            u.facing = in.u8();
        }
        units[t][8].x = level_free_marker;
        unit_arrays[static_cast<std::size_t>(t)] = units[t].data();
    }
    unit_capacity = 8;

    std::vector<Thing> things(9);
    for (std::size_t i = 0; i < 8; ++i) {
        Thing& t = things[i];
        t.active = in.u8() % 2;
        // Gives the types 55 to 59.
        t.type = static_cast<std::uint8_t>(55 + in.u8() % 5);
        t.x = in.i16();
        t.y = in.i16();
        // Negative frames and ones far too large are both possible here.
        t.frame = in.i16();
        t.owner = in.u8();
    }
    things[8].x = level_free_marker;
    thing_pool = things.data();
    thing_capacity = 8;

    std::vector<SpecialObject> objects(5);
    for (std::size_t i = 0; i < 4; ++i) {
        SpecialObject& o = objects[i];
        // Unlike the things, all four objects are active, so each input exercises their position,
        // frame and owner.
        o.active = 1;
        o.x = in.i16();
        o.y = in.i16();
        o.frame = in.i16();
        o.owner = in.u8();
    }
    objects[4].x = level_free_marker;
    object_pool = objects.data();
    object_max = 4;

    // The control rows are global and outlive the input; only the fields assigned here are
    // renewed. View sizes may be zero or negative.
    for (std::size_t p = 0; p < 4; ++p) {
        net_player_active[p] = in.u8() % 2;
        level_player_present[p] = in.u8() % 2;
        PlayerControl& c = control_table[p];
        c.view_x = in.i16();
        c.view_y = in.i16();
        c.view_w = in.i16();
        c.view_h = in.i16();
    }
    PlayerControl& c = control_table[0];
    c.overview_x = in.i16();
    c.overview_y = in.i16();
    c.overview_w = in.i16();
    c.overview_h = in.i16();
    game_frame_counter = in.u8();

    gfx_blit = {};
    gfx_blit.destination = gfx_screen;
    // The clip equals the size of the screen image made in Setup. A larger one would allow blits
    // past its pixels.
    gfx_blit.clip_right = 640;
    gfx_blit.clip_bottom = 480;
    minimap_draw();
    // c is the row of the local player, 0. Each step moves the pointer, runs the input and draws
    // again, so a view changed by a click is also drawn.
    for (int step = 0; step < 4; ++step) {
        c.pointer_x = in.i16();
        c.pointer_y = in.i16();
        c.buttons = in.u8() % 4;
        // Cleared so that a latch set by one step's click does not carry into the next.
        c.click_latch = 0;
        minimap_input();
        minimap_draw();
    }

    minimap_free();
    // The arrays are locals of this function, so the globals must let go of them before it
    // returns.
    map_cells = nullptr;
    map_row_offsets = nullptr;
    building_array = nullptr;
    unit_arrays = {};
    thing_pool = nullptr;
    object_pool = nullptr;
    return 0;
}
