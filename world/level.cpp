/*
 * Loads a level from its data files, checks them, builds the world's arrays and pictures in the
 * memory pool and gives them back at the end. The decode and check functions work on plain byte
 * spans and report the first problem through a LevelCheck, which level_load_files turns into a
 * fatal exit. level_setup drives the rest in an order that matters: the files give the map size
 * and capacities, the arrays are allocated from these, and only then are units, buildings and map
 * objects placed. level_loaded carries the start rows from loading to placement. level_teardown
 * also clears up after a set-up that stopped half way.
 */
#include "world/level.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "creatures/building_tick.h"
#include "creatures/lure.h"
#include "creatures/research.h"
#include "creatures/unit_slots.h"
#include "host/host_file.h"
#include "interface/bscreen.h"
#include "interface/minimap.h"
#include "interface/msg.h"
#include "interface/options.h"
#include "interface/panel_counters.h"
#include "interface/pointer.h"
#include "network/net.h"
#include "platform/data.h"
#include "platform/dd.h"
#include "platform/gfx.h"
#include "platform/pal.h"
#include "platform/drawlist.h"
#include "platform/pool.h"
#include "platform/win.h"
#include "things/missile.h"
#include "things/particle.h"
#include "things/object.h"
#include "things/thing.h"
#include "things/thing_update.h"
#include "world/cloud.h"
#include "world/feature.h"
#include "world/frame.h"
#include "world/map.h"
#include "world/rand.h"
#include "world/spawn.h"
#include "world/stats.h"
#include "world/terrain.h"
#include "world/tileanim.h"
#if !POG_EDITION_SOLO
#include "network/marker.h"
#include "network/turn.h"
#endif

std::uint16_t level_number = 0;
std::array<char, 17> level_title{};
std::array<char, 9> level_tileset_name{};
std::array<char, 9> level_map_name{};
std::uint8_t level_graphics_set = 0;
std::uint16_t level_player_count = 0;
std::uint16_t map_width = 0;
std::uint16_t map_height = 0;
std::uint16_t map_width_px = 0;
std::uint16_t map_height_px = 0;
std::uint32_t map_cell_count = 0;
std::int16_t level_building_count = 0;
std::int16_t level_building_capacity = 0;
std::array<std::int16_t, level_max_players> level_start_view_x{};
std::array<std::int16_t, level_max_players> level_start_view_y{};
// Points into level_loaded from level_load_files_checked until level_load_start_units has copied
// the rows and freed them; null otherwise.
LevelStartBlock* level_start_blocks = nullptr;
// Lives from level_load_files_checked to level_place_buildings, which frees the rows it points to.
Building* level_start_buildings = nullptr;
LevelSettings level_settings{};
LevelGraphicsIndex level_graphics_index{};
std::uint16_t* map_cells = nullptr;
// Entry y is the index of the row's first cell, counted in cells and not bytes; the spare rows
// below the map have entries too.
std::int32_t* map_row_offsets = nullptr;
// Counts the teams with an active player in the network edition, even those that start without
// units. The single-player edition doesn't change it here.
std::uint16_t level_teams_at_start = 0;
std::array<std::uint8_t, level_max_players> level_player_present{};

// ------------------------------------------------------------------ stored forms

std::uint32_t level_file_stored_size(const LevelFile& f) {
    // Adds up the layout that level_file_write produces: head, one block head per player, the unit
    // rows, a 2-byte building count, the building rows and 16 bytes of start views, which are two
    // arrays of four 16-bit words.
    std::uint32_t n = level_file_head_size;
    const int players = f.player_count > 0 ? f.player_count : 0;
    n += level_file_block_size * static_cast<std::uint32_t>(players);
    // The second bound keeps the index inside the blocks array when the count in the record is too
    // large.
    for (int p = 0; p < players && p < level_max_players; ++p)
        if (f.blocks[p].count > 0) n += unit_record_size * static_cast<std::uint32_t>(f.blocks[p].count);
    n += 2;
    if (f.building_count > 0) n += building_record_size * static_cast<std::uint32_t>(f.building_count);
    return n + 16;
}

// The order here is the file layout that level_file_decode reads back: height before width, and
// the block heads of all players before the first unit row. A change in one function needs the
// same change in the other.
void level_file_write(ByteWriter& w, const LevelFile& f) {
    w.bytes(f.title.data(), f.title.size());
    w.bytes(f.tileset_name.data(), f.tileset_name.size());
    w.bytes(f.map_name.data(), f.map_name.size());
    w.i16(f.map_height);
    w.i16(f.map_width);
    w.i8(f.player_count);
    const int players = f.player_count > level_max_players ? level_max_players : f.player_count;
    for (int p = 0; p < players; ++p) {
        w.u8(f.blocks[p].unused);
        w.i16(f.blocks[p].count);
        // The decoder reads this word and drops it; it has to be written to keep the block head at
        // its stored length.
        w.u32(0);
    }
    for (int p = 0; p < players; ++p)
        for (int i = 0; i < f.blocks[p].count; ++i) unit_write(w, f.blocks[p].rows[i]);
    w.i16(f.building_count);
    for (int i = 0; i < f.building_count; ++i) building_write(w, f.buildings[i]);
    for (auto v : f.start_view_x) w.i16(v);
    for (auto v : f.start_view_y) w.i16(v);
}

namespace {

// Fills the whole field and adds no terminator, so a field must be checked or cut before it is
// used as a string.
template <std::size_t N>
void read_name(ByteReader& r, std::array<char, N>& name) {
    r.bytes(name.data(), N);
}

}  // namespace

// The sequence and widths are the file layout, with no tags or lengths to recover by: one field
// read too wide shifts all that follow. level_gfx_write mirrors it.
void level_gfx_read(ByteReader& r, LevelGraphicsIndex& g) {
    for (auto& s : g.slot) read_name(r, s);
    for (auto& v : g.door_x) v = r.i16();
    for (auto& v : g.door_y) v = r.i16();
    for (auto& v : g.overlay_dx) v = r.i8();
    for (auto& v : g.overlay_dy) v = r.i8();
    for (auto& v : g.overlay_w) v = r.i8();
    for (auto& v : g.overlay_h) v = r.i8();
    for (auto& v : g.overlay_pattern) v = r.i16();
    for (auto& v : g.overlay_normal) v = r.i16();
    for (auto& v : g.overlay_damaged) v = r.i16();
    for (auto& v : g.cloud_shape_offsets) v = r.i32();
    for (auto& v : g.cloud_shape_widths) v = r.i16();
    for (auto& v : g.cloud_shape_heights) v = r.i16();
    for (auto& v : g.building_marker_dx) v = r.i16();
    for (auto& v : g.building_marker_dy) v = r.i16();
    g.level_text_colour = r.u8();
    read_name(r, g.session_level_tune);
    g.level_carrier_flag = r.u8();
    // Kept only so that writing the index again gives these bytes back.
    r.bytes(g.unread.data(), g.unread.size());
}

void level_gfx_write(ByteWriter& w, const LevelGraphicsIndex& g) {
    for (const auto& s : g.slot) w.bytes(s.data(), s.size());
    for (auto v : g.door_x) w.i16(v);
    for (auto v : g.door_y) w.i16(v);
    for (auto v : g.overlay_dx) w.i8(v);
    for (auto v : g.overlay_dy) w.i8(v);
    for (auto v : g.overlay_w) w.i8(v);
    for (auto v : g.overlay_h) w.i8(v);
    for (auto v : g.overlay_pattern) w.i16(v);
    for (auto v : g.overlay_normal) w.i16(v);
    for (auto v : g.overlay_damaged) w.i16(v);
    for (auto v : g.cloud_shape_offsets) w.i32(v);
    for (auto v : g.cloud_shape_widths) w.i16(v);
    for (auto v : g.cloud_shape_heights) w.i16(v);
    for (auto v : g.building_marker_dx) w.i16(v);
    for (auto v : g.building_marker_dy) w.i16(v);
    w.u8(g.level_text_colour);
    w.bytes(g.session_level_tune.data(), g.session_level_tune.size());
    w.u8(g.level_carrier_flag);
    w.bytes(g.unread.data(), g.unread.size());
}

// ------------------------------------------------------------------ validation

bool level_check_fail(LevelCheck& check, const char* fmt, ...) {
    // The first failure wins: later calls leave its message in place. The result is false either
    // way, so that a check can fail and return in one statement.
    if (check.failed) return false;
    check.failed = true;
    va_list args;
    va_start(args, fmt);
    // A message longer than the buffer is cut and still terminated.
    std::vsnprintf(check.message, sizeof check.message, fmt, args);
    va_end(args);
    return false;
}

namespace {

// Map sides in cells: things and objects keep within pixel positions that
// never reach the free marker, and placements need a border around the map.
constexpr int level_map_side_min = 5;
// 1024 cells of 16 pixels make 16384 pixels, so a position on the map fits a signed 16-bit word.
constexpr int level_map_side_max = 1024;
constexpr std::uint32_t clouds_width = 320;
constexpr std::uint32_t clouds_size = 320 * 144;

// A name field holds a plain data-file name: a terminator inside the field and
// only letters, digits and underscores before it.
template <std::size_t N>
bool name_field_valid(const std::array<char, N>& field) {
    // The search is bounded by the field, so a name that fills it without a terminator is refused
    // here and data_name_valid never reads past the end.
    const void* end = std::memchr(field.data(), 0, N);
    return end && data_name_valid(field.data());
}

// The tune may add one extension of one to three letters or digits.
bool tune_name_valid(const LevelName& field) {
    // strchr and strlen below rely on this terminator. It also keeps n below the field's size, so
    // base, which starts zeroed, stays terminated after the copy.
    if (!std::memchr(field.data(), 0, field.size())) return false;
    char base[level_gfx_name_width] = {};
    // Splits at the first dot. TUNE.XM gives the base TUNE and the extension XM; TUNE. fails for
    // its empty extension, and A.B.C fails because the extension B.C holds a dot.
    const char* dot = std::strchr(field.data(), '.');
    const std::size_t n = dot ? static_cast<std::size_t>(dot - field.data()) : std::strlen(field.data());
    std::memcpy(base, field.data(), n);
    if (!data_name_valid(base)) return false;
    if (!dot) return true;
    const std::size_t ext = std::strlen(dot + 1);
    if (ext < 1 || ext > 3) return false;
    for (std::size_t i = 1; i <= ext; ++i) {
        const char c = dot[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    }
    return true;
}

bool unit_row_check(const UnitRecord& u, const char* name, int team, int row, const LevelFile& f,
                    LevelCheck& check) {
    // Loops over the unit arrays end at the first marked row, so a start unit with the marker
    // would hide the units after it.
    if (u.x == level_free_marker)
        return level_check_fail(check, "Level file %s: start unit %d of player %d holds the free marker", name,
                                row, team);
    if (u.state >= unit_state_count)
        return level_check_fail(check, "Level file %s: start unit %d of player %d has state %u (0..50)", name, row,
                                team, u.state);
    if (u.facing > 3)
        return level_check_fail(check, "Level file %s: start unit %d of player %d has facing %u (0..3)", name, row,
                                team, u.facing);
    if (unit_class_of(u) >= unit_class_count)
        return level_check_fail(check, "Level file %s: start unit %d of player %d has class %u (0..3)", name, row,
                                team, unit_class_of(u));
    // Checked although level_file_decode then replaces the value by the number of the block the
    // row came from.
    if (u.team >= unit_team_count)
        return level_check_fail(check, "Level file %s: start unit %d of player %d has team %u (0..3)", name, row,
                                team, u.team);
    // The far edges are exclusive: on a map 40 cells wide x may be 0 to 639.
    if (u.x < 0 || u.y < 0 || u.x >= f.map_width * 16 || u.y >= f.map_height * 16)
        return level_check_fail(check, "Level file %s: start unit %d of player %d lies off the map (%d, %d)", name,
                                row, team, u.x, u.y);
    return true;
}

bool building_row_check(const Building& b, const char* name, int row, const LevelFile& f, LevelCheck& check) {
    if (b.state > building_state_structure)
        return level_check_fail(check, "Level file %s: building %d has state %u (0..1)", name, row, b.state);
    // The state decides what type means, and so which limit applies: a building type or a
    // structure kind.
    const unsigned limit = b.state == building_state_building ? building_type_count : building_structure_kind_count;
    if (b.type >= limit)
        return level_check_fail(check, "Level file %s: building %d has type %u (0..%u)", name, row, b.type,
                                limit - 1);
    // Owner 4 is allowed, one more than the last player index 3.
    if (b.owner > 4)
        return level_check_fail(check, "Level file %s: building %d has owner %u (0..4)", name, row, b.owner);
    if (b.target_type > building_type_none)
        return level_check_fail(check, "Level file %s: building %d has target type %u (0..10)", name, row,
                                b.target_type);
    // 0xFF is accepted beside the kinds 0 to 50.
    if (b.invention != 0xFF && b.invention >= 51)
        return level_check_fail(check, "Level file %s: building %d works on invention %u (0..50)", name, row,
                                b.invention);
    // The whole footprint has to lie on the map. On a map 40 cells wide a building 3 wide may
    // start at cell 37 (37 + 3 = 40) but not at 38. A side of zero is refused too.
    if (b.width == 0 || b.height == 0 || b.cell_x < 0 || b.cell_y < 0 || b.cell_x + b.width > f.map_width ||
        b.cell_y + b.height > f.map_height)
        return level_check_fail(check, "Level file %s: building %d footprint (%d, %d, %u x %u) is off the map",
                                name, row, b.cell_x, b.cell_y, b.width, b.height);
    return true;
}

}  // namespace

// Goes through the blocks of all players, including those a failed decode hadn't reached yet.
void level_file_release(LevelFile& f) {
    for (auto& block : f.blocks) pool_free(&block.rows);
    pool_free(&f.buildings);
}

// Works in three stages: the head, the counts, then the rows. Nothing is allocated before the size
// is known to match the counts, so the early failures have nothing to free, and a bad row releases
// what was allocated up to then. After success the caller owns the rows and buildings and gives
// them back with level_file_release.
bool level_file_decode(std::span<const std::uint8_t> bytes, const char* name, LevelFile& f, LevelCheck& check) {
    // Forgets the pointers f held without freeing them, so a record that still owns rows must be
    // released first.
    f = LevelFile{};
    ByteReader r(bytes);
    read_name(r, f.title);
    read_name(r, f.tileset_name);
    read_name(r, f.map_name);
    f.map_height = r.i16();
    f.map_width = r.i16();
    f.player_count = r.i8();
    // One test covers all the reads above, so the fields mean nothing before it.
    if (!r.ok())
        return level_check_fail(check, "Level file %s has the wrong size (%zu bytes, at least %u)", name,
                                bytes.size(), level_file_head_size);
    // The title is only text, so an unterminated one is cut instead of refused.
    f.title.back() = '\0';
    if (!name_field_valid(f.tileset_name))
        return level_check_fail(check, "Level file %s: tileset name is not a plain name", name);
    // The fourth character is the graphics set: a name such as ABC2 picks set 2, and with it the
    // files LEV2GFXI, LEV2NME and LEV2PLR1.
    if (f.tileset_name[3] < '1' || f.tileset_name[3] > '0' + level_graphics_set_count)
        return level_check_fail(check, "Level file %s: tileset name %s has no graphics-set digit 1..5", name,
                                f.tileset_name.data());
    if (!name_field_valid(f.map_name))
        return level_check_fail(check, "Level file %s: map name is not a plain name", name);
    // The lower bound also shuts out zero and negative sides, which the later casts to unsigned
    // and the divisions by the width rely on.
    if (f.map_width < level_map_side_min || f.map_height < level_map_side_min || f.map_width > level_map_side_max ||
        f.map_height > level_map_side_max)
        return level_check_fail(check, "Level file %s: map size %d x %d (%d..%d each)", name, f.map_width,
                                f.map_height, level_map_side_min, level_map_side_max);
    // This bounds the index into blocks for the rest of the function and for the code that uses
    // the level later.
    if (f.player_count < 1 || f.player_count > level_max_players)
        return level_check_fail(check, "Level file %s: player count %d (1..4)", name, f.player_count);

    for (int p = 0; p < f.player_count; ++p) {
        f.blocks[p].unused = r.u8();
        f.blocks[p].count = r.i16();
        r.u32();
        if (f.blocks[p].count < 0)
            return level_check_fail(check, "Level file %s: start unit count %d of player %d", name,
                                    f.blocks[p].count, p);
    }
    // Every count is known now: the file must have exactly the size they give.
    std::int16_t buildings = 0;
    {
        // A second reader jumps over the unit rows to the building count, while r stays at the
        // first unit row for the real reading.
        ByteReader probe(bytes);
        probe.seek(r.pos());
        std::size_t units = 0;
        for (int p = 0; p < f.player_count; ++p) units += static_cast<std::size_t>(f.blocks[p].count);
        probe.skip(units * unit_record_size);
        buildings = probe.i16();
        // The size must match exactly, so a file with extra bytes at its end fails like one that
        // is too short. The last 16 bytes are the start views.
        const std::size_t want = r.pos() + units * unit_record_size + 2 +
                                 (buildings > 0 ? static_cast<std::size_t>(buildings) * building_record_size : 0) +
                                 16;
        // When the building count is negative or couldn't be read there is no size to report, so
        // the message shows the file's size plus one, which at least differs from the real size.
        if (!r.ok() || !probe.ok() || buildings < 0 || want != bytes.size())
            return level_check_fail(check, "Level file %s has the wrong size (%zu bytes; its counts give %zu)", name,
                                    bytes.size(), probe.ok() && buildings >= 0 ? want : bytes.size() + 1);
    }
    for (int p = 0; p < f.player_count; ++p) {
        LevelStartBlock& block = f.blocks[p];
        block.rows = nullptr;
        // A player without start units keeps null rows, so users must go by the count.
        if (block.count <= 0) continue;
        block.rows = pool_alloc_array<UnitRecord>(static_cast<std::uint32_t>(block.count));
        for (int i = 0; i < block.count; ++i) {
            unit_read(r, block.rows[i]);
            if (!unit_row_check(block.rows[i], name, p, i, f, check)) {
                level_file_release(f);
                return false;
            }
            // The block decides the team, whatever the row says: a row with team 3 in the block of
            // player 1 becomes team 1.
            block.rows[i].team = static_cast<std::uint8_t>(p);
        }
    }
    // The same count the probe read, now that r has passed the unit rows; it is already known not
    // to be negative.
    f.building_count = r.i16();
    if (f.building_count > 0) {
        f.buildings = pool_alloc_array<Building>(static_cast<std::uint32_t>(f.building_count));
        for (int i = 0; i < f.building_count; ++i) {
            building_read(r, f.buildings[i]);
            if (!building_row_check(f.buildings[i], name, i, f, check)) {
                level_file_release(f);
                return false;
            }
        }
    }
    for (auto& v : f.start_view_x) v = r.i16();
    for (auto& v : f.start_view_y) v = r.i16();
    (void)buildings;
    return true;
}

bool level_settings_decode(std::span<const std::uint8_t> bytes, const char* name, LevelSettings& s,
                           LevelCheck& check) {
    if (bytes.size() != level_settings_size)
        return level_check_fail(check, "Level settings %s has the wrong size (%zu bytes, %u expected)", name,
                                bytes.size(), level_settings_size);
    // The accessors read from these bytes, so the copy comes before the range checks. After a
    // failure s therefore holds the refused values.
    std::memcpy(s.bytes.data(), bytes.data(), level_settings_size);
    if (s.portal_level() < 1 || s.portal_level() > level_progress_levels)
        return level_check_fail(check, "Level settings %s: portal level %u (1..%d)", name, s.portal_level(),
                                level_progress_levels);
    for (int i = 0; i < 2; ++i)
        if (s.critter_variant(i) >= level_critter_variant_count)
            return level_check_fail(check, "Level settings %s: critter variant %d is %u (0..1)", name, i,
                                    s.critter_variant(i));
    if (s.challenge_tool() >= level_tool_count)
        return level_check_fail(check, "Level settings %s: challenge tool %u (0..12)", name, s.challenge_tool());
    if (s.game_mode() >= level_game_mode_count)
        return level_check_fail(check, "Level settings %s: game mode %u (0..8)", name, s.game_mode());
    // The capacity itself must fit in a unit's link, not just the slot numbers below it, because
    // level_load_start_units stores thing_capacity there.
    if (s.things_max() > unit_link_mask)
        return level_check_fail(check, "Level settings %s: things maximum %u (at most %u)", name, s.things_max(),
                                unit_link_mask);
    // A carrier keeps its machine's index in a signed 16-bit word.
    if (s.objects_max() > 32767)
        return level_check_fail(check, "Level settings %s: objects maximum %u (at most 32767)", name,
                                s.objects_max());
    return true;
}

bool level_gfx_decode(std::span<const std::uint8_t> bytes, const char* name, LevelGraphicsIndex& g,
                      LevelCheck& check) {
    if (bytes.size() != level_graphics_index_size)
        return level_check_fail(check, "Graphics index %s has the wrong size (%zu bytes, %u expected)", name,
                                bytes.size(), level_graphics_index_size);
    ByteReader r(bytes);
    level_gfx_read(r, g);
    // The panel slot isn't checked, because level_load_files_checked writes its own name there.
    for (int slot : {gfx_slot::sprites32, gfx_slot::sprites16, gfx_slot::palette, gfx_slot::night_palette,
                     gfx_slot::tile_hints})
        if (!name_field_valid(g.slot[slot]))
            return level_check_fail(check, "Graphics index %s: name in slot %d is not a plain name", name, slot);
    if (!tune_name_valid(g.session_level_tune))
        return level_check_fail(check, "Graphics index %s: level tune is not a plain name", name);
    for (int i = 0; i < level_cloud_shape_count; ++i) {
        const std::int32_t off = g.cloud_shape_offsets[i];
        const std::int32_t w = g.cloud_shape_widths[i];
        const std::int32_t h = g.cloud_shape_heights[i];
        // Tests the end of the shape's last row in a picture 320 bytes wide and 46080 bytes long.
        // A shape of 64 x 20 at offset 39936 ends at 39936 + 19 * 320 + 64 = 46080 and fits; one
        // byte further it fails. The 64-bit sum keeps a huge offset from wrapping, and a shape
        // without width or height passes at any offset that isn't negative.
        if (off < 0 || w < 0 || h < 0 || w > static_cast<std::int32_t>(clouds_width) ||
            (w > 0 && h > 0 &&
             static_cast<std::int64_t>(off) + static_cast<std::int64_t>(h - 1) * clouds_width + w >
                 static_cast<std::int64_t>(clouds_size)))
            return level_check_fail(check, "Graphics index %s: cloud shape %d lies outside the cloud picture", name,
                                    i);
    }
    for (int t = 0; t < building_type_count; ++t) {
        const int w = g.overlay_w[t];
        const int h = g.overlay_h[t];
        const int first = g.overlay_pattern[t];
        // A pattern takes w * h codes in a row: 3 x 2 from first 10 uses codes 10 to 15. The sides
        // come from signed bytes, so the product can't overflow.
        if (w < 0 || h < 0 || first < 0 || first + w * h > level_overlay_pattern_codes)
            return level_check_fail(check, "Graphics index %s: overlay pattern of building type %d is out of range",
                                    name, t);
    }
    // Tests the normal and damaged codes of all entries, whether or not a building type's pattern
    // reaches them.
    for (int i = 0; i < level_overlay_pattern_codes; ++i)
        if (g.overlay_normal[i] < 0 || g.overlay_normal[i] >= level_tile_count || g.overlay_damaged[i] < 0 ||
            g.overlay_damaged[i] >= level_tile_count)
            return level_check_fail(check, "Graphics index %s: overlay tile code %d is past the tile sheet", name, i);
    return true;
}

bool level_map_check(std::span<const std::uint8_t> bytes, const char* name, int width, int height,
                     LevelCheck& check) {
    // Two bytes a cell; width and height must not be negative, which level_file_decode has ensured
    // for the level's own map.
    const std::size_t want = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 2;
    if (bytes.size() != want)
        return level_check_fail(check, "Map %s has the wrong size (%zu bytes, %zu for %d x %d cells)", name,
                                bytes.size(), want, width, height);
    // i counts bytes, so i / 2 is the cell. In a map 40 cells wide byte 164 is cell 82, reported
    // as (2, 2).
    for (std::size_t i = 0; i < want; i += 2) {
        const std::uint16_t code = bytes_get_u16(bytes, i);
        if (code >= level_tile_count)
            return level_check_fail(check, "Map %s: tile code %u at cell (%zu, %zu) is past the tile sheet", name,
                                    code, (i / 2) % static_cast<std::size_t>(width),
                                    (i / 2) / static_cast<std::size_t>(width));
    }
    return true;
}

// Estimates in bytes what the level's capacities and pictures will take, in 64 bits so that large
// capacities can't wrap. The terms repeat the sizes used by the level_alloc functions,
// level_load_map and level_setup, so a change there belongs here as well.
std::uint64_t level_pool_need(const LevelFile& f, const LevelSettings& s) {
    const std::uint64_t units = s.units_max();
    const std::uint64_t objects = s.objects_max();
    const std::uint64_t things = s.things_max();
    const std::uint64_t buildings =
        std::uint64_t{s.added_buildings_max()} + static_cast<std::uint64_t>(f.building_count > 0 ? f.building_count : 0);
    const std::uint64_t cells = static_cast<std::uint64_t>(f.map_width) *
                                static_cast<std::uint64_t>(f.map_height + level_spare_rows);
    std::uint64_t n = 0;
    // The + 1 here and below is the end row that each array carries behind its capacity: two
    // players with 100 units each need 202 rows.
    n += static_cast<std::uint64_t>(f.player_count) * (units + 1) * unit_record_size;
    // The draw list has room for the units of four teams whatever the player count, the same sum
    // of entries that level_alloc_units makes.
    n += (4 * units + objects + things) * 16;
    n += (objects + 1) * 64;
    n += (things + 1) * 22;
    n += (buildings + 1) * building_record_size;
    n += (std::uint64_t{s.features_max()} + 1) * 16;
    n += (std::uint64_t{s.tile_anims_max()} + 1) * 16;
    // Two bytes for each cell including the spare rows, one cell of slack, and a 4-byte offset for
    // each row.
    n += cells * 2 + 2 + static_cast<std::uint64_t>(f.map_height + level_spare_rows) * 4;
    // The level's pictures: tile sheet, sprite sheets, creature sheets, cursor,
    // panel page, advisor, icons, panel pieces and border.
    const std::uint64_t local_sheet = POG_EDITION_SOLO ? level_team_sheet_solo_height : level_team_sheet_height;
    n += std::uint64_t{level_tile_sheet_width} * level_tile_sheet_height;
    n += std::uint64_t{level_sprites32_width} * level_sprites32_height;
    n += std::uint64_t{level_sprites16_width} * level_sprites16_height;
    // Three compact team sheets and the local player's, which is the taller kind in the
    // single-player edition.
    n += std::uint64_t{level_team_sheet_width} * (3 * std::uint64_t{level_team_sheet_height} + local_sheet);
    // The same sizes as in the gfx_image_create calls of level_setup.
    n += 32 * 576 + 640 * 480 + 640 * 224 + 48 * 2304 + 320 * 304 + 320 * 48;
    return n;
}

// Holds the checks that need the level file and the settings at once, so both must have passed
// their own decoding. level_load_start_units copies the start units without a bound of its own and
// depends on the count test here.
bool level_check_together(const LevelFile& f, const char* name, const LevelSettings& s, LevelCheck& check) {
    for (int p = 0; p < f.player_count; ++p)
        if (f.blocks[p].count > s.units_max())
            return level_check_fail(check, "Level file %s: player %d has %d start units, above the maximum %u",
                                    name, p, f.blocks[p].count, s.units_max());
    // The capacity is kept in a signed 16-bit word: 40 buildings and 32727 added ones just fit,
    // and one more is refused.
    if (f.building_count + s.added_buildings_max() > 0x7FFF)
        return level_check_fail(check, "Level file %s: %d buildings and %u added ones exceed the building array",
                                name, f.building_count, s.added_buildings_max());
    for (int i = 0; i < level_mine_count; ++i) {
        const int x = s.mine_x(i);
        // The first x of -1 ends the list, so entries after it aren't looked at.
        if (x == -1) break;
        const int y = s.mine_y(i);
        if (x < 0 || y < 0 || x >= f.map_width || y >= f.map_height)
            return level_check_fail(check, "Level settings of %s: mine %d at (%d, %d) is off the map", name, i, x, y);
    }
    if (s.challenge() && (s.challenge_x() < 0 || s.challenge_y() < 0 || s.challenge_x() >= f.map_width ||
                          s.challenge_y() >= f.map_height))
        return level_check_fail(check, "Level settings of %s: challenge point (%d, %d) is off the map", name,
                                s.challenge_x(), s.challenge_y());
    const std::uint64_t need = level_pool_need(f, s);
    // Without a pool the room is 0, and since the pictures alone need memory, the level is
    // refused.
    const std::uint64_t room = pool_base ? std::uint64_t{pool_size} - pool_bytes_in_use() : 0;
    if (need > room)
        return level_check_fail(check,
                                "Level settings of %s: its capacities need %llu bytes, more than the %llu free in the "
                                "memory pool",
                                name, static_cast<unsigned long long>(need), static_cast<unsigned long long>(room));
    return true;
}

// ------------------------------------------------------------------ set-up and teardown

Image* level_tile_sheet = nullptr;
Image* level_sprites32 = nullptr;
Image* level_sprites16 = nullptr;
std::array<Image*, level_max_players> level_team_sheets{};
Image* level_cursor_image = nullptr;
Image* panel_sheet = nullptr;
Image* level_advisor_image = nullptr;
Image* level_icon_image = nullptr;
Image* panel_cursor_sheet = nullptr;
Image* level_border_image = nullptr;
std::array<std::uint8_t, level_palette_size> level_palette{};
std::uint8_t* level_draw_list = nullptr;
std::uint32_t level_draw_list_capacity = 0;
// 0 is the full sheet and 2 the compact one. level_load_unit_sheets sets it only in the
// single-player edition.
std::array<std::uint8_t, level_max_players> level_team_sheet_layout{};

// Pairs a tile code in the map file with the invention kind laid there. The row with kind 0xFF
// closes the table, so new rows go before it.
const std::array<LevelSpawnCode, 13> level_spawn_codes{{{205, 0},
                                                        {206, 1},
                                                        {208, 2},
                                                        {212, 3},
                                                        {220, 4},
                                                        {200, 22},
                                                        {264, 23},
                                                        {211, 33},
                                                        {210, 26},
                                                        {180, 12},
                                                        {184, 13},
                                                        {192, 14},
                                                        {0, 0xFF}}};

namespace {

constexpr std::uint32_t level_sheet_bytes =
    std::uint32_t{level_team_sheet_width} * std::uint32_t{level_team_sheet_height};

// The level file's start blocks and buildings while they are loaded.
LevelFile level_loaded{};

[[noreturn]] void level_fatal(const LevelCheck& check) { win_fatal_exit(check.message); }

// Reads a whole data file into a new pool block; a missing file is fatal.
std::uint8_t* level_read_whole(const char* name, std::uint32_t* size) { return data_load_file(name, size, 0); }

// Loads a raw picture file of exactly width x height bytes into an image;
// at_least allows a longer file whose first part is the picture.
Image* level_load_image(const char* name, std::uint16_t width, std::uint16_t height, bool at_least = false) {
    const std::uint32_t want = std::uint32_t{width} * height;
    const std::int64_t have = host_file_size(data_build_path(data_folder_for(name), name));
    // A negative size passes this test, which leaves the file to data_load_file below.
    if (have >= 0 && (at_least ? have < want : have != want))
        win_fatal_exitf("Picture %s has the wrong size (%lld bytes, %s%u for %u x %u)", name,
                        static_cast<long long>(have), at_least ? "at least " : "", want, width, height);
    Image* image = pool_alloc_array<Image>(1);
    std::uint32_t got = 0;
    // The loaded block becomes the pixels without a copy, so the image owns it and both go when
    // the image is freed.
    image->pixels = data_load_file(name, &got, want);
    image->width = width;
    image->height = height;
    image->bits = 8;
    return image;
}

// Loads the first want bytes of a picture file (which must hold at least
// that many, or exactly that many unless at_least) into an image.
void level_load_image_into(Image* image, const char* name, std::uint32_t want, bool at_least) {
    // The caller must have made room for want bytes in the image, which isn't checked here. The
    // file goes through a block of its own, so the image keeps its pixel memory.
    const std::int64_t have = host_file_size(data_build_path(data_folder_for(name), name));
    if (have >= 0 && (at_least ? have < want : have != want))
        win_fatal_exitf("Picture %s has the wrong size (%lld bytes, %s%u)", name, static_cast<long long>(have),
                        at_least ? "at least " : "", want);
    std::uint32_t got = 0;
    std::uint8_t* block = data_load_file(name, &got, want);
    std::memcpy(image->pixels, block, want);
    pool_free(&block);
}

}  // namespace

// Loads the level file, then the graphics index its tileset name picks, then the settings, and
// last compares them with each other. On failure no start rows stay allocated and the start
// pointers are null, but titles, names and start views of the refused level may already be set.
bool level_load_files_checked(LevelCheck& check) {
    char name[16];
    // level_number counts from 0 and the files from 1: level 0 reads LEVEL001 and LSD001.
    std::snprintf(name, sizeof name, "LEVEL%03u", static_cast<unsigned>(level_number + 1));
    std::uint32_t size = 0;
    std::uint8_t* file = level_read_whole(name, &size);
    const bool ok = level_file_decode({file, size}, name, level_loaded, check);
    // The raw bytes can go at once, since the decoder copied the rows into their own blocks. It
    // has also released those if it failed, so the return below has nothing to clear up.
    pool_free(&file);
    if (!ok) return false;

    LevelFile& f = level_loaded;
    level_title = f.title;
    level_tileset_name = f.tileset_name;
    level_map_name = f.map_name;
    level_start_view_x = f.start_view_x;
    level_start_view_y = f.start_view_y;
    // These two pointers share the rows with level_loaded and don't own them.
    level_start_blocks = f.blocks.data();
    level_start_buildings = f.buildings;

    // The character becomes a number, '3' giving 3; the decoder has made sure of a digit from 1 to
    // 5.
    level_graphics_set = static_cast<std::uint8_t>(f.tileset_name[3] - '0');
    char gfx_name[16];
    std::snprintf(gfx_name, sizeof gfx_name, "LEV%uGFXI", static_cast<unsigned>(level_graphics_set));
    std::uint8_t* gfx = level_read_whole(gfx_name, &size);
    const bool gfx_ok = level_gfx_decode({gfx, size}, gfx_name, level_graphics_index, check);
    pool_free(&gfx);
    if (gfx_ok) {
        // Cleared first, so that nothing of the stored name remains behind the new one.
        level_graphics_index.slot[gfx_slot::panel].fill(0);
        std::snprintf(level_graphics_index.slot[gfx_slot::panel].data(), level_gfx_name_width, "HPAN640");
    }

    char lsd_name[16];
    std::snprintf(lsd_name, sizeof lsd_name, "LSD%03u", static_cast<unsigned>(level_number + 1));
    // Stays false when the graphics index failed, so that a failure in either file or in the
    // comparison ends in the one clean-up below.
    bool lsd_ok = false;
    if (gfx_ok) {
        std::uint8_t* lsd = level_read_whole(lsd_name, &size);
        lsd_ok = level_settings_decode({lsd, size}, lsd_name, level_settings, check);
        pool_free(&lsd);
    }
    if (lsd_ok) {
        // The network edition never offers invention kind 18.
        if (!POG_EDITION_SOLO) level_settings.put_u8(lsd::kind18_enabled, 0);
        lsd_ok = level_check_together(f, name, level_settings, check);
    }
    if (!lsd_ok) {
        level_file_release(f);
        level_start_blocks = nullptr;
        level_start_buildings = nullptr;
        return false;
    }
    return true;
}

void level_load_files() {
    LevelCheck check;
    if (!level_load_files_checked(check)) level_fatal(check);
}

void level_build_row_offsets() {
    // map_width and map_height must be set before this runs. With 40 cells a row, the entries are
    // 0, 40, 80 and so on, and continue through the spare rows.
    const std::uint32_t rows = std::uint32_t{map_height} + level_spare_rows;
    map_row_offsets = pool_alloc_array<std::int32_t>(rows);
    for (std::uint32_t y = 0; y < rows; ++y) map_row_offsets[y] = static_cast<std::int32_t>(y * map_width);
}

void level_alloc_units() {
    unit_capacity = level_settings.units_max();
    for (int t = 0; t < level_player_count; ++t) {
        unit_arrays[t] = pool_alloc_array<UnitRecord>(std::uint32_t{unit_capacity} + 1);
        // Marks all rows as free, the end row included, so a scan stops at the first free row or
        // at the latest behind the last usable one. The 32-bit counter gets past a capacity of
        // 65535 without wrapping.
        for (std::uint32_t i = 0; i <= unit_capacity; ++i) unit_arrays[t][i].x = level_free_marker;
    }
    // Enough for each unit of four full teams, each object and each thing to have one entry.
    const std::uint32_t entries =
        4 * std::uint32_t{unit_capacity} + level_settings.objects_max() + level_settings.things_max();
    level_draw_list_capacity = entries;
    // The entries keep their in-memory layout (they hold a pointer).
    level_draw_list = pool_alloc(entries ? entries : 1, static_cast<std::uint32_t>(sizeof(DrawEntry)));
    // Both drawing pointers refer to this block, which level_draw_list owns.
    drawlist_base = drawlist_write = reinterpret_cast<DrawEntry*>(level_draw_list);
    drawlist_capacity = entries;
    drawlist_count = 0;
}

void level_free_units() {
    for (auto& a : unit_arrays) pool_free(&a);
    pool_free(&level_draw_list);
    level_draw_list_capacity = 0;
    // The shared pointers are cleared with the block, so that nothing is written through them
    // after the level.
    drawlist_base = drawlist_write = nullptr;
    drawlist_capacity = 0;
    drawlist_count = 0;
}

void level_alloc_objects() {
    object_max = level_settings.objects_max();
    object_pool = pool_alloc_array<SpecialObject>(std::uint32_t{object_max} + 1);
    for (std::uint32_t i = 0; i <= object_max; ++i) {
        object_pool[i].x = level_free_marker;
        object_pool[i].active = 0;
        object_pool[i].altitude = 0;
    }
    // Pointers from the level before would lead into an object pool that level_teardown has freed.
    object_owned.fill(nullptr);
}

void level_alloc_things() {
    thing_capacity = level_settings.things_max();
    // One row more than the capacity. Its index, thing_capacity, is what a unit's link holds at
    // the start, so a lookup through that link still lands inside the pool, on a marked row.
    thing_pool = pool_alloc_array<Thing>(std::uint32_t{thing_capacity} + 1);
    for (std::uint32_t i = 0; i <= thing_capacity; ++i) {
        thing_pool[i].x = level_free_marker;
        thing_pool[i].active = 0;
        thing_pool[i].altitude = 0;
    }
    thing_live_count = 0;
}

void level_alloc_buildings() {
    // level_building_count must be set already. With 12 buildings in the file and 20 to add, the
    // capacity is 32 and the array has 33 rows, the last for the marker.
    level_building_capacity =
        static_cast<std::int16_t>(level_settings.added_buildings_max() + level_building_count);
    const std::uint32_t rows = static_cast<std::uint32_t>(level_building_capacity) + 1;
    building_array = pool_alloc_array<Building>(rows);
    for (std::uint32_t i = 0; i < rows; ++i) building_array[i].cell_x = level_free_marker;
}

void level_alloc_features() {
    feature_capacity = level_settings.features_max();
    feature_array = pool_alloc_array<MapFeature>(std::uint32_t{feature_capacity} + 1);
    for (std::uint32_t i = 0; i <= feature_capacity; ++i) feature_array[i].cell_x = level_free_marker;
    feature_level_reset();
}

void level_alloc_invention_slots() {
    for (int t = 0; t < level_player_count; ++t) {
        // One slot past invention_slot_count serves as the end row. Only the level's teams get a
        // list.
        InventionSlot* slots = pool_alloc_array<InventionSlot>(invention_slot_count + 1);
        for (int i = 0; i < invention_slot_count; ++i) {
            slots[i].state = 0;
            slots[i].kind = invention_kind_none;
            slots[i].ready = 0;
            slots[i].charge = 0;
        }
        // The end row's first word is the marker (state and kind bytes).
        slots[invention_slot_count].state = static_cast<std::uint8_t>(level_free_marker & 0xFF);
        slots[invention_slot_count].kind = static_cast<std::uint8_t>((level_free_marker >> 8) & 0xFF);
        invention_slot_lists[t] = slots;
    }
}

void level_free_invention_slots() {
    for (auto& s : invention_slot_lists) pool_free(&s);
}

void level_load_invention_tables() {
    std::uint32_t size = 0;
    std::uint8_t* defs = level_read_whole("INVDET", &size);
    // With the size checked here, the reads in the loop can't run past the end of the table.
    if (size != invention_table_size)
        win_fatal_exitf("Invention table INVDET has the wrong size (%u bytes, %u expected)", size,
                        invention_table_size);
    ByteReader r(defs, size);
    for (int k = 0; k < invention_kind_count; ++k) {
        Invention& inv = invention_defs[k];
        invention_read(r, inv);
        if (inv.placement_class >= invention_placement_class_count)
            win_fatal_exitf("Invention table INVDET: kind %d has placement class %u (0..7)", k, inv.placement_class);
        // The value for no kind is allowed here beside the kinds 0 to 50, and so it is in the
        // carry table below.
        if (inv.follow_up >= invention_kind_count && inv.follow_up != invention_kind_none)
            win_fatal_exitf("Invention table INVDET: kind %d has follow-up kind %u (0..50)", k, inv.follow_up);
        if (inv.charge_per_use > 16)
            win_fatal_exitf("Invention table INVDET: kind %d takes %u charge a use (0..16)", k, inv.charge_per_use);
    }
    pool_free(&defs);

    std::uint8_t* carry = level_read_whole("INVCAR", &size);
    if (size != invention_kind_count)
        win_fatal_exitf("Carried-invention table INVCAR has the wrong size (%u bytes, %d expected)", size,
                        invention_kind_count);
    for (int k = 0; k < invention_kind_count; ++k) {
        if (carry[k] >= invention_kind_count && carry[k] != invention_kind_none)
            win_fatal_exitf("Carried-invention table INVCAR: kind %d carries kind %u (0..50)", k, carry[k]);
        invention_carry_table[k] = carry[k];
    }
    pool_free(&carry);
    // Both counts go into world_hash, so values left from the level before would set equal worlds
    // apart.
    thing_count_type51 = 0;
    thing_count_type52 = 0;
}

void level_load_map() {
    const char* name = level_map_name.data();
    const std::uint32_t cells = std::uint32_t{map_height} * map_width;
    // Larger than the file: the block also has room for the spare rows and one cell of slack,
    // which the loops at the end fill.
    const std::uint32_t block = (std::uint32_t{map_height} + level_spare_rows) * map_width * 2 + 2;
    const std::int64_t have = host_file_size(data_build_path(data_folder_for(name), name));
    if (have >= 0 && have != static_cast<std::int64_t>(cells) * 2)
        win_fatal_exitf("Map %s has the wrong size (%lld bytes, %u for %u x %u cells)", name,
                        static_cast<long long>(have), cells * 2, map_width, map_height);
    std::uint32_t got = 0;
    std::uint8_t* bytes = data_load_file(name, &got, block);
    LevelCheck check;
    // Checks only the part that came from the file, while it is still in its stored byte order.
    if (!level_map_check({bytes, cells * 2}, name, map_width, map_height, check)) {
        pool_free(&bytes);
        level_fatal(check);
    }
    // The stored codes are little-endian words; in memory they are native.
    map_cells = reinterpret_cast<std::uint16_t*>(bytes);
    // Converting in place works because cell i is read from the same two bytes it is written to.
    // map_cells now owns the block, and level_teardown frees it.
    for (std::uint32_t i = 0; i < cells; ++i) map_cells[i] = bytes_get_u16({bytes, block}, i * 2);
    // The spare rows read as plain ground; the extra column of each lands in
    // the next row's first cell, the last one in the slack.
    for (std::uint32_t y = map_height; y < std::uint32_t{map_height} + level_spare_rows; ++y)
        for (std::uint32_t x = 0; x <= map_width; ++x) map_cells[y * map_width + x] = 0;
}

void level_load_unit_sheets() {
    char nme[16];
    char plr[16];
    std::snprintf(nme, sizeof nme, "LEV%uNME", static_cast<unsigned>(level_graphics_set));
    std::snprintf(plr, sizeof plr, "LEV%uPLR1", static_cast<unsigned>(level_graphics_set));
#if POG_EDITION_SOLO
    // Team 0 is the local player, with the full sheet; the others are compact.
    constexpr int local = 0;
    for (int t = 0; t < level_max_players; ++t) {
        const std::uint16_t height = t == local ? level_team_sheet_solo_height : level_team_sheet_height;
        level_team_sheets[t] = gfx_image_create(level_team_sheet_width, height, 8, nullptr);
        level_team_sheet_layout[t] = t == local ? 0 : 2;
    }
#else
    // The mask keeps the index within the four sheets.
    const int local = net_local_player & 3;
    for (auto& sheet : level_team_sheets)
        sheet = gfx_image_create(level_team_sheet_width, level_team_sheet_height, 8, nullptr);
#endif
    // The local team's own sheet serves as the buffer for loading the other teams' picture; it is
    // at least as large as theirs.
    Image* scratch = level_team_sheets[local];
    for (int t = 0; t < level_max_players; ++t) {
        if (t == local) continue;
        level_load_image_into(scratch, nme, level_sheet_bytes, false);
        // Copies the size of a compact sheet, even when the buffer is the taller local one.
        std::memcpy(level_team_sheets[t]->pixels, scratch->pixels, level_sheet_bytes);
    }
    // Has to come last, because the loop above used this sheet as its buffer. The single-player
    // edition wants a file of exactly the sheet's size, while the network edition accepts a longer
    // one and takes its first part.
    level_load_image_into(scratch, plr, std::uint32_t{scratch->width} * scratch->height, !POG_EDITION_SOLO);
}

void level_free_unit_sheets() {
    for (auto& sheet : level_team_sheets) gfx_image_free(&sheet);
}

void level_load_palette() {
    const char* name = level_graphics_index.slot[gfx_slot::palette].data();
    std::uint32_t size = 0;
    std::uint8_t* pal = level_read_whole(name, &size);
    if (size != level_palette_size)
        win_fatal_exitf("Palette %s has the wrong size (%u bytes, %u expected)", name, size, level_palette_size);
    std::memcpy(level_palette.data(), pal, level_palette_size);
    pool_free(&pal);
    // Colour 0 is made black before the shade table is built and the palette is copied, so both
    // see the change.
    level_palette[0] = level_palette[1] = level_palette[2] = 0;
    pal_make_shade_half(level_palette.data());
    // Allocated once and used again by later levels; level_teardown doesn't free it.
    if (!pal_current) pal_current = pool_alloc(1, level_palette_size);
    std::memcpy(pal_current, level_palette.data(), level_palette_size);
}

void level_load_start_units() {
    // The view the unit slots' reuse choice tests: the same on every machine.
    unit_reuse_view_set(level_start_view_x[0], level_start_view_y[0], 320, 240);
    if (!POG_EDITION_SOLO) level_teams_at_start = 0;
    for (int t = 0; t < level_player_count; ++t) {
        LevelStartBlock& block = level_start_blocks[t];
        game_team_unit_count[t] = 0;
        level_player_present[t] = 0;
#if POG_EDITION_SOLO
        // Every team of the level plays: the computer runs the others.
        const bool plays = true;
#else
        // The count is tested first, so net_player_active is read only for players who exist.
        const bool plays = t < net_player_count && net_player_active[t] == 1;
#endif
        if (plays) {
            // The count was checked against the array maximum at load.
            for (int i = 0; i < block.count; ++i) {
                UnitRecord u = block.rows[i];
                // Numbers run on through the teams and rows in order, and the units of a team that
                // doesn't play take none. Machines that agree on the players therefore number the
                // units alike.
                u.serial = unit_serial_next++;
                // One past the last usable slot, so the unit is linked to no thing.
                // level_alloc_things must have set the capacity before.
                u.link = thing_capacity;
                u.gait = 4;
                // Keeps the low four bits, which hold the class, and replaces the high ones.
                u.class_byte = static_cast<std::uint8_t>(unit_class_high | (u.class_byte & 0x0F));
                unit_arrays[t][i] = u;
            }
            // A team without start units counts as present only in a challenge level with game
            // mode 8; otherwise it stays absent with a unit count of 0.
            if (block.count > 0 || (level_settings.challenge() == 1 && level_settings.game_mode() == 8)) {
                level_player_present[t] = 1;
                game_team_unit_count[t] = block.count;
            }
            if (!POG_EDITION_SOLO) ++level_teams_at_start;
        }
        // The rows of teams that don't play are freed as well, since nothing reads them after
        // this.
        pool_free(&block.rows);
    }
    level_start_blocks = nullptr;
}

void level_place_buildings() {
    for (int i = 0; i < level_building_count; ++i) {
        Building b = level_start_buildings[i];
        // Only real buildings start with health 6 and no planned type; structures keep what the
        // file gave them.
        if (b.state == building_state_building) {
            b.planned_type = building_type_none;
            b.health = 6;
        }
        b.bob_phase = 0;
        b.bob_step = 1;
        building_array[i] = b;
    }
    // The rows belong to level_loaded, so they are freed through it, and the second pointer to
    // them is cleared below.
    pool_free(&level_loaded.buildings);
    level_start_buildings = nullptr;
}

void level_spawn_map_objects() {
    // The codes as the map file holds them: tiles an effect writes (a flinger
    // laid one cell right of its code writes that code again) lay nothing.
    std::vector<std::uint16_t> codes(static_cast<std::size_t>(map_width) * map_height);
    for (std::uint32_t y = 0; y < map_height; ++y)
        for (std::uint32_t x = 0; x < map_width; ++x) codes[y * map_width + x] = map_cells[map_row_offsets[y] + x];
    // Goes down each column before moving right. That sets the order in which the effects run, so
    // swapping the loops could change the world they build.
    for (std::uint32_t x = 0; x < map_width; ++x)
        for (std::uint32_t y = 0; y < map_height; ++y) {
            const std::uint16_t code = codes[y * map_width + x];
            for (const LevelSpawnCode& row : level_spawn_codes) {
                if (row.kind == invention_kind_none) break;
                if (row.code != code) continue;
                // The effects and the probe take pixel positions: cell 5 becomes 80.
                invention_use_x = static_cast<std::int16_t>(x * 16);
                invention_use_y = static_cast<std::int16_t>(y * 16);
                map_probe_x = invention_use_x;
                map_probe_y = invention_use_y;
                // map_probe works on the position just set and must succeed before the effect
                // runs; kinds without an effect are passed over.
                if (map_probe() && invention_effects[row.kind]) invention_effects[row.kind](4);
                break;
            }
        }
}

void level_reset_missiles() {
    for (Missile& m : missile_slots) m.free = 1;
}

std::uint8_t level_is_special_code(std::uint8_t state) {
    return state == 20 || state == 21 || state == 30 || state == 31 || state == 40 ? 1 : 0;
}

void level_setup() {
    // The serial numbers and the random generator start from fixed values before anything is made,
    // so that machines with the same files build the same world.
    unit_serial_next = 0;
    thing_serial_next = 0;
    thing_reset_level();
    // A quake of the level before shakes no building of this one.
    building_shake_running = 0;
    building_shake_start_tick = 0;
    object_serial_next = 0;
    sim_srand(sim_fixed_seed);

    level_load_files();
    // The casts to unsigned lose nothing, since the decoder has refused negative counts and sizes.
    level_player_count = static_cast<std::uint16_t>(level_loaded.player_count);
    map_width = static_cast<std::uint16_t>(level_loaded.map_width);
    map_height = static_cast<std::uint16_t>(level_loaded.map_height);
    map_cell_count = std::uint32_t{map_width} * map_height;
    map_width_px = static_cast<std::uint16_t>(map_width * 16);
    map_height_px = static_cast<std::uint16_t>(map_height * 16);
    level_building_count = level_loaded.building_count;
    level_build_row_offsets();

    level_cursor_image = gfx_image_create(32, 576, 8, nullptr);
    level_load_unit_sheets();
    level_alloc_objects();
    // Has to run before level_load_start_units, which puts thing_capacity into the units' links.
    level_alloc_things();
    level_alloc_features();

    panel_sheet = gfx_image_create(640, 480, 8, nullptr);
    panel_sheet_kind = 0;  // the new page holds no screen's picture yet
    level_advisor_image = gfx_image_create(640, 224, 8, nullptr);
    level_icon_image = gfx_image_create(48, 2304, 8, nullptr);
    panel_cursor_sheet = gfx_image_create(320, 304, 8, nullptr);
    level_border_image = gfx_image_create(320, 48, 8, nullptr);
    data_load_screen_graphics(dd_display_mode);

    data_load_briefing_text();
    // The bytes of the text are stored with their bits flipped, so 0xBE becomes 0x41. The last
    // byte is left as loaded. Running this a second time on the same block would flip the text
    // back.
    if (data_briefing_text && data_briefing_size > 1)
        for (std::uint32_t i = 0; i + 1 < data_briefing_size; ++i) data_briefing_text[i] ^= 0xFF;

    level_alloc_invention_slots();
    invention_reset_all();
    tile_anim_alloc(level_settings.tile_anims_max());

    level_tile_sheet = level_load_image(level_tileset_name.data(), level_tile_sheet_width, level_tile_sheet_height);

    // Needs the map's size and name from level_load_files. The water and the map objects further
    // down work on the cells it loads.
    level_load_map();
    tile_randomise_water();
    // Marks the rows free, so it has to come before level_place_buildings, whose copies would
    // otherwise be marked over.
    level_alloc_buildings();
    bscreen_tokens_alloc();

    level_sprites32 = level_load_image(level_graphics_index.slot[gfx_slot::sprites32].data(), level_sprites32_width,
                                       level_sprites32_height);
    level_sprites16 = level_load_image(level_graphics_index.slot[gfx_slot::sprites16].data(), level_sprites16_width,
                                       level_sprites16_height);

    terrain_build_tables();
    stats_reset();
    // Likewise before level_load_start_units, which writes straight into these arrays.
    level_alloc_units();
    level_load_start_units();
    level_place_buildings();
    sky_clouds_load();
    lure_init_all();
    // No player's lure flag stands on a new map (the last level's would draw
    // its marker and its builders' building where it stood there).
    for (MapLureFlag& f : map_lure_flags) f = MapLureFlag{};

    game_shake_active = 0;
    game_shake_left = 0;
    panel_tools_reset();
    level_load_invention_tables();
    pointer_reset();
    sky_init();
    sky_clouds_start();
    // Comes after level_load_invention_tables, which sets thing_count_type51 and
    // thing_count_type52 to zero; whatever the effects add to these counts would be lost the other
    // way round.
    level_spawn_map_objects();
    if (!spawn_init()) win_fatal_exit(spawn_init_error);
    level_reset_missiles();
    msg_load_tile_hints();
    particle_emitters_alloc(8);
    minimap_load();
    view_set_geometry();
#if !POG_EDITION_SOLO
    turn_init();
    marker_init();
#endif
}

// Frees what level_setup allocated. It can also run when the set-up stopped part way or after the
// start rows were already handed on, so the release calls here must cope with pointers that are
// null.
void level_teardown() {
#if !POG_EDITION_SOLO
    turn_free();
    marker_free();
#endif
    level_free_units();
    pool_free(&object_pool);
    pool_free(&thing_pool);
    pool_free(&building_array);
    pool_free(&feature_array);
    bscreen_tokens_free();
    level_free_invention_slots();
    tile_anim_free();
    sky_clouds_unload();
    gfx_image_free(&level_tile_sheet);
    pool_free(&map_cells);
    level_free_unit_sheets();
    gfx_image_free(&level_sprites32);
    gfx_image_free(&level_sprites16);
    gfx_image_free(&panel_sheet);
    gfx_image_free(&level_cursor_image);
    pool_free(&map_row_offsets);
    lure_free_all();
    gfx_image_free(&level_advisor_image);
    gfx_image_free(&level_icon_image);
    gfx_image_free(&panel_cursor_sheet);
    gfx_image_free(&level_border_image);
    pool_free(&data_briefing_text);
    msg_free_tile_hints();
    particle_emitters_free();
    minimap_free();
    // Blocks of a set-up that stopped half way.
    level_file_release(level_loaded);
    level_start_blocks = nullptr;
    level_start_buildings = nullptr;

    dd_screen_width = 640;
    dd_screen_height = 480;
    // Sends the blits back to the screen, whatever destination the level's drawing left behind.
    // The stride is set only when there is a screen to take it from.
    gfx_blit.destination = gfx_screen;
    if (gfx_screen) gfx_blit.destination_stride = gfx_screen->width;
}

// The normal teardown serves here too, because it also releases start rows that were loaded but
// never placed.
void level_teardown_on_error() { level_teardown(); }
