// Level files, level settings, the graphics index, and the set-up and
// teardown of a level's arrays, images and tables.
#pragma once

#include <array>
#include <cstdarg>
#include <cstdint>
#include <span>

#include "creatures/building.h"
#include "creatures/unit.h"
#include "platform/bytes.h"

#include "platform/gfx.h"

// The word that marks a record as free and as the end of its array.
constexpr std::int16_t level_free_marker = 0x6789;
constexpr int level_max_players = 4;
constexpr int level_spare_rows = 21;
constexpr int level_graphics_set_count = 5;

// ------------------------------------------------------------------ "LEVEL%03d"

struct LevelStartBlock {
    std::uint8_t unused;  // not read
    std::int16_t count;   // start units of the block
    UnitRecord* rows;     // in memory: the block's rows (none when count is 0)
};

// The level description: the fixed head of the file, the start blocks and
// the building rows (pool blocks while loaded; the writer reads them from the
// pointers given).
struct LevelFile {
    std::array<char, 17> title;         // zero-terminated inside the field
    std::array<char, 9> tileset_name;   // character 3 is the graphics-set digit
    std::array<char, 9> map_name;
    std::int16_t map_height;            // cells (stored before the width)
    std::int16_t map_width;
    std::int8_t player_count;
    std::array<LevelStartBlock, level_max_players> blocks;
    std::int16_t building_count;
    Building* buildings;
    std::array<std::int16_t, level_max_players> start_view_x;
    std::array<std::int16_t, level_max_players> start_view_y;
};

constexpr std::uint32_t level_file_head_size = 40;
constexpr std::uint32_t level_file_block_size = 7;

// Stored size of a level file with these counts.
std::uint32_t level_file_stored_size(const LevelFile& f);
void level_file_write(ByteWriter& w, const LevelFile& f);

// ------------------------------------------------------------------ "LSD%03d"

constexpr std::uint32_t level_settings_size = 812;
constexpr int level_tool_count = 13;
constexpr int level_mine_count = 16;
constexpr int level_build_plan_length = 25;
constexpr int level_critter_variant_count = 2;
constexpr int level_game_mode_count = 9;
constexpr int level_progress_levels = 200;

// Byte offsets of the settings fields. Fields of four entries hold one entry
// per player; ai_* fields are read by the single-player edition's computer
// opponent.
namespace lsd {
constexpr std::uint32_t energy_cap = 0x000;            // uint32
constexpr std::uint32_t value_b_cap = 0x004;           // uint32
constexpr std::uint32_t value_c_cap = 0x008;           // uint32
constexpr std::uint32_t value_d_cap = 0x00c;           // uint32
constexpr std::uint32_t energy_buildings = 0x010;      // uint16 sound buildings for the full energy cap
constexpr std::uint32_t spawn_interval = 0x012;        // 4 x int16: bonuses, walkers, critters A, critters B
constexpr std::uint32_t tool_thresholds = 0x01a;       // 13 x uint32
constexpr std::uint32_t computer_player = 0x04e;       // 4 x uint8
constexpr std::uint32_t ai_start_weight = 0x052;       // 4 x 4 x int32
constexpr std::uint32_t ai_hand_speed = 0x092;         // 4 x int32
constexpr std::uint32_t time_limit = 0x0a2;            // uint16 seconds
constexpr std::uint32_t spawn_interval_spreaders = 0x0a4;  // int16
constexpr std::uint32_t ai_build_plan = 0x0a6;         // 4 x 25 x uint8, 10 ends a plan
constexpr std::uint32_t critter_variant = 0x10a;       // 2 x uint8
constexpr std::uint32_t soldier_buildings = 0x10c;     // uint16 soldier housings for the full value C cap
constexpr std::uint32_t spawn_max = 0x10e;             // 4 x uint8: bonuses, walkers, critters A, critters B
constexpr std::uint32_t ai_unit_loss_grudge = 0x112;   // 4 x uint16
constexpr std::uint32_t ai_building_grudge = 0x11a;    // 4 x uint16
constexpr std::uint32_t ai_retire_uses = 0x126;        // 4 x 51 x uint8
constexpr std::uint32_t shot_cost = 0x1f2;             // uint16
constexpr std::uint32_t bomb_cost = 0x1f4;             // uint16
constexpr std::uint32_t second_attack_cost = 0x1f6;    // uint16
constexpr std::uint32_t to_land_cost = 0x1f8;          // int16
constexpr std::uint32_t to_water_cost = 0x1fa;         // int16
constexpr std::uint32_t objects_max = 0x1fe;           // uint16
constexpr std::uint32_t things_max = 0x200;            // uint16
constexpr std::uint32_t tile_anims_max = 0x202;        // uint16
constexpr std::uint32_t added_buildings_max = 0x204;   // uint16
constexpr std::uint32_t features_max = 0x206;          // uint16
constexpr std::uint32_t units_max = 0x208;             // uint16 per team
constexpr std::uint32_t ai_drop_interval = 0x24a;      // 4 x uint16
constexpr std::uint32_t ai_attack_start = 0x252;       // 4 x uint16
constexpr std::uint32_t ai_build_countdown = 0x25a;    // 4 x uint16
constexpr std::uint32_t ai_invention_start = 0x262;    // 4 x uint16
constexpr std::uint32_t ai_invention_period = 0x26a;   // 4 x uint16
constexpr std::uint32_t ai_drop_value = 0x272;         // 4 x uint16
constexpr std::uint32_t ai_hand_pause = 0x27a;         // 4 x uint16
constexpr std::uint32_t opened_levels = 0x282;         // 4 x uint8, 1-based, above 100 = none
constexpr std::uint32_t portal_level = 0x286;          // uint8, 1-based
constexpr std::uint32_t spreaders_max = 0x287;         // uint8
constexpr std::uint32_t challenge_x = 0x288;           // int16 cell
constexpr std::uint32_t challenge_y = 0x28a;           // int16 cell
constexpr std::uint32_t mine_x = 0x28c;                // 16 x int16, -1 ends
constexpr std::uint32_t mine_y = 0x2ac;                // 16 x int16
constexpr std::uint32_t ai_crater_start = 0x2cc;       // 4 x uint16
constexpr std::uint32_t ai_carry_start = 0x2d4;        // 4 x uint16
constexpr std::uint32_t ai_kind41_from = 0x2e0;        // 4 x uint16
constexpr std::uint32_t invention_enabled = 0x2e8;     // 51 x uint8
constexpr std::uint32_t kind18_enabled = 0x2fa;        // forced to 0 after loading
constexpr std::uint32_t challenge = 0x31b;             // uint8
constexpr std::uint32_t score_base = 0x31c;            // int16
constexpr std::uint32_t score_scale = 0x31e;           // int16
constexpr std::uint32_t score_weight = 0x320;          // 4 x int16
constexpr std::uint32_t challenge_tool = 0x328;        // uint8
constexpr std::uint32_t challenge_blast_all = 0x329;   // uint8
constexpr std::uint32_t game_mode = 0x32b;             // uint8
}  // namespace lsd

struct LevelSettings {
    std::array<std::uint8_t, level_settings_size> bytes;

    std::uint8_t u8(std::uint32_t off) const { return off < bytes.size() ? bytes[off] : 0; }
    std::uint16_t u16(std::uint32_t off) const { return bytes_get_u16(bytes, off); }
    std::int16_t i16(std::uint32_t off) const { return bytes_get_i16(bytes, off); }
    std::uint32_t u32(std::uint32_t off) const { return bytes_get_u32(bytes, off); }
    std::int32_t i32(std::uint32_t off) const { return static_cast<std::int32_t>(u32(off)); }
    void put_u8(std::uint32_t off, std::uint8_t v) {
        if (off < bytes.size()) bytes[off] = v;
    }
    void put_u16(std::uint32_t off, std::uint16_t v) { bytes_put_u16(bytes, off, v); }
    void put_i16(std::uint32_t off, std::int16_t v) { bytes_put_u16(bytes, off, static_cast<std::uint16_t>(v)); }
    void put_u32(std::uint32_t off, std::uint32_t v) { bytes_put_u32(bytes, off, v); }

    std::uint32_t energy_cap() const { return u32(lsd::energy_cap); }
    std::uint32_t value_b_cap() const { return u32(lsd::value_b_cap); }
    std::uint32_t value_c_cap() const { return u32(lsd::value_c_cap); }
    std::uint32_t value_d_cap() const { return u32(lsd::value_d_cap); }
    std::uint16_t energy_buildings() const { return u16(lsd::energy_buildings); }
    // i: 0 floating bonuses, 1 walkers, 2 critters A, 3 critters B.
    std::int16_t spawn_interval(int i) const { return i16(lsd::spawn_interval + 2 * i); }
    std::uint32_t tool_threshold(int tool) const { return u32(lsd::tool_thresholds + 4 * tool); }
    std::uint8_t computer_player(int p) const { return u8(lsd::computer_player + p); }
    std::int32_t ai_start_weight(int p, int k) const { return i32(lsd::ai_start_weight + 16 * p + 4 * k); }
    std::int32_t ai_hand_speed(int p) const { return i32(lsd::ai_hand_speed + 4 * p); }
    std::uint16_t time_limit() const { return u16(lsd::time_limit); }
    std::int16_t spawn_interval_spreaders() const { return i16(lsd::spawn_interval_spreaders); }
    std::uint8_t ai_build_plan(int p, int i) const { return u8(lsd::ai_build_plan + 25 * p + i); }
    std::uint8_t critter_variant(int i) const { return u8(lsd::critter_variant + i); }
    std::uint16_t soldier_buildings() const { return u16(lsd::soldier_buildings); }
    std::uint8_t spawn_max(int i) const { return u8(lsd::spawn_max + i); }
    std::uint16_t ai_unit_loss_grudge(int p) const { return u16(lsd::ai_unit_loss_grudge + 2 * p); }
    std::uint16_t ai_building_grudge(int p) const { return u16(lsd::ai_building_grudge + 2 * p); }
    std::uint8_t ai_retire_uses(int p, int kind) const { return u8(lsd::ai_retire_uses + 51 * p + kind); }
    std::uint16_t shot_cost() const { return u16(lsd::shot_cost); }
    std::uint16_t bomb_cost() const { return u16(lsd::bomb_cost); }
    std::uint16_t second_attack_cost() const { return u16(lsd::second_attack_cost); }
    std::int16_t to_land_cost() const { return i16(lsd::to_land_cost); }
    std::int16_t to_water_cost() const { return i16(lsd::to_water_cost); }
    std::uint16_t objects_max() const { return u16(lsd::objects_max); }
    std::uint16_t things_max() const { return u16(lsd::things_max); }
    std::uint16_t tile_anims_max() const { return u16(lsd::tile_anims_max); }
    std::uint16_t added_buildings_max() const { return u16(lsd::added_buildings_max); }
    std::uint16_t features_max() const { return u16(lsd::features_max); }
    std::uint16_t units_max() const { return u16(lsd::units_max); }
    std::uint16_t ai_drop_interval(int p) const { return u16(lsd::ai_drop_interval + 2 * p); }
    std::uint16_t ai_attack_start(int p) const { return u16(lsd::ai_attack_start + 2 * p); }
    std::uint16_t ai_build_countdown(int p) const { return u16(lsd::ai_build_countdown + 2 * p); }
    std::uint16_t ai_invention_start(int p) const { return u16(lsd::ai_invention_start + 2 * p); }
    std::uint16_t ai_invention_period(int p) const { return u16(lsd::ai_invention_period + 2 * p); }
    std::uint16_t ai_drop_value(int p) const { return u16(lsd::ai_drop_value + 2 * p); }
    std::uint16_t ai_hand_pause(int p) const { return u16(lsd::ai_hand_pause + 2 * p); }
    std::uint8_t opened_level(int i) const { return u8(lsd::opened_levels + i); }
    std::uint8_t portal_level() const { return u8(lsd::portal_level); }
    std::uint8_t spreaders_max() const { return u8(lsd::spreaders_max); }
    std::int16_t challenge_x() const { return i16(lsd::challenge_x); }
    std::int16_t challenge_y() const { return i16(lsd::challenge_y); }
    std::int16_t mine_x(int i) const { return i16(lsd::mine_x + 2 * i); }
    std::int16_t mine_y(int i) const { return i16(lsd::mine_y + 2 * i); }
    std::uint16_t ai_crater_start(int p) const { return u16(lsd::ai_crater_start + 2 * p); }
    std::uint16_t ai_carry_start(int p) const { return u16(lsd::ai_carry_start + 2 * p); }
    std::uint16_t ai_kind41_from(int p) const { return u16(lsd::ai_kind41_from + 2 * p); }
    std::uint8_t invention_enabled(int kind) const { return u8(lsd::invention_enabled + kind); }
    std::uint8_t challenge() const { return u8(lsd::challenge); }
    std::int16_t score_base() const { return i16(lsd::score_base); }
    std::int16_t score_scale() const { return i16(lsd::score_scale); }
    // i: 0 local unit or loss, 1 other player's loss, 2 local building, 3 other building.
    std::int16_t score_weight(int i) const { return i16(lsd::score_weight + 2 * i); }
    std::uint8_t challenge_tool() const { return u8(lsd::challenge_tool); }
    std::uint8_t challenge_blast_all() const { return u8(lsd::challenge_blast_all); }
    std::uint8_t game_mode() const { return u8(lsd::game_mode); }
};

// ------------------------------------------------------------------ "LEV%dGFXI"

constexpr std::uint32_t level_graphics_index_size = 784;
constexpr int level_gfx_slot_count = 15;
constexpr int level_gfx_name_width = 16;
constexpr int level_cloud_shape_count = 12;
constexpr int level_overlay_pattern_codes = 52;

// Slots of the name table at the start of the graphics index.
namespace gfx_slot {
constexpr int sprites32 = 0;
constexpr int sprites16 = 1;
constexpr int unused2 = 2;
constexpr int palette = 3;
constexpr int night_palette = 4;
constexpr int unused5 = 5;
constexpr int panel = 6;  // overwritten with "HPAN640" after loading
constexpr int tile_hints = 14;
}  // namespace gfx_slot

using LevelName = std::array<char, level_gfx_name_width>;

// The graphics index of the level's graphics set, read whole at set-up.
struct LevelGraphicsIndex {
    std::array<LevelName, level_gfx_slot_count> slot;                          // 0x000
    std::array<std::int16_t, building_type_count> door_x;                      // 0x0F0
    std::array<std::int16_t, building_type_count> door_y;                      // 0x104
    std::array<std::int8_t, building_type_count> overlay_dx;                   // 0x118 columns
    std::array<std::int8_t, building_type_count> overlay_dy;                   // 0x122 rows
    std::array<std::int8_t, building_type_count> overlay_w;                    // 0x12C
    std::array<std::int8_t, building_type_count> overlay_h;                    // 0x136
    std::array<std::int16_t, building_type_count> overlay_pattern;             // 0x140
    std::array<std::int16_t, level_overlay_pattern_codes> overlay_normal;      // 0x154
    std::array<std::int16_t, level_overlay_pattern_codes> overlay_damaged;     // 0x1BC
    std::array<std::int32_t, level_cloud_shape_count> cloud_shape_offsets;     // 0x224
    std::array<std::int16_t, level_cloud_shape_count> cloud_shape_widths;      // 0x254
    std::array<std::int16_t, level_cloud_shape_count> cloud_shape_heights;     // 0x26C
    std::array<std::int16_t, building_type_count> building_marker_dx;          // 0x284
    std::array<std::int16_t, building_type_count> building_marker_dy;          // 0x298
    std::uint8_t level_text_colour;                                            // 0x2AC
    LevelName session_level_tune;                                              // 0x2AD
    std::uint8_t level_carrier_flag;                                           // 0x2BD
    std::array<std::uint8_t, level_graphics_index_size - 0x2BE> unread;        // 0x2BE
};

void level_gfx_read(ByteReader& r, LevelGraphicsIndex& g);
void level_gfx_write(ByteWriter& w, const LevelGraphicsIndex& g);

// ------------------------------------------------------------------ images and sizes

constexpr int level_tile_count = 1280;
constexpr int level_tile_sheet_width = 16;
constexpr int level_tile_sheet_height = 16 * level_tile_count;
constexpr int level_sprites32_width = 32;
constexpr int level_sprites32_height = 1280;
constexpr int level_sprites16_width = 16;
constexpr int level_sprites16_height = 8000;
constexpr int level_team_sheet_width = 16;
constexpr int level_team_sheet_height = 3520;
// The single-player edition's sheet of the local player (four times as tall).
constexpr int level_team_sheet_solo_height = 14080;
constexpr std::uint32_t level_palette_size = 768;

// ------------------------------------------------------------------ validation

// The result of a check of data from a level's files: failed with a message
// naming the file and the field, or passed.
struct LevelCheck {
    bool failed = false;
    char message[200] = {};
};
// Records the first failure (later ones are ignored); returns false.
bool level_check_fail(LevelCheck& check, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

// Decoders of the four stored files. Each validates what it reads against the
// formats and the fixed limits; the level file's start blocks and building
// rows are taken from the pool (freed by level_file_release).
bool level_file_decode(std::span<const std::uint8_t> bytes, const char* name, LevelFile& out, LevelCheck& check);
void level_file_release(LevelFile& f);
bool level_settings_decode(std::span<const std::uint8_t> bytes, const char* name, LevelSettings& out,
                           LevelCheck& check);
bool level_gfx_decode(std::span<const std::uint8_t> bytes, const char* name, LevelGraphicsIndex& out,
                      LevelCheck& check);
// Checks of one level's files against each other: start units against the
// unit maximum, footprints on the map, capacities within the pool.
// Pool bytes the level's arrays and map take at their capacities.
std::uint64_t level_pool_need(const LevelFile& f, const LevelSettings& s);
bool level_check_together(const LevelFile& f, const char* name, const LevelSettings& s, LevelCheck& check);
// Tile codes of a map block of height x width cells.
bool level_map_check(std::span<const std::uint8_t> bytes, const char* name, int width, int height,
                     LevelCheck& check);

// ------------------------------------------------------------------ the running level

extern std::uint16_t level_number;
extern std::array<char, 17> level_title;
extern std::array<char, 9> level_tileset_name;
extern std::array<char, 9> level_map_name;
extern std::uint8_t level_graphics_set;
extern std::uint16_t level_player_count;
extern std::uint16_t map_width;
extern std::uint16_t map_height;
extern std::uint16_t map_width_px;
extern std::uint16_t map_height_px;
extern std::uint32_t map_cell_count;
extern std::int16_t level_building_count;
extern std::int16_t level_building_capacity;
extern std::array<std::int16_t, level_max_players> level_start_view_x;
extern std::array<std::int16_t, level_max_players> level_start_view_y;
extern LevelStartBlock* level_start_blocks;
extern Building* level_start_buildings;
extern LevelSettings level_settings;
extern LevelGraphicsIndex level_graphics_index;
extern std::uint16_t* map_cells;
extern std::int32_t* map_row_offsets;
extern std::uint16_t level_teams_at_start;
extern std::array<std::uint8_t, level_max_players> level_player_present;

// ------------------------------------------------------------------ images of the level

// An 8-bit picture in the pool: header and pixels, pixels row after row with
// the width as pitch (the blitters' Image).

extern Image* level_tile_sheet;
extern Image* level_sprites32;
extern Image* level_sprites16;
extern std::array<Image*, level_max_players> level_team_sheets;
extern Image* level_cursor_image;
extern Image* panel_sheet;
extern Image* level_advisor_image;
extern Image* level_icon_image;
extern Image* panel_cursor_sheet;
extern Image* level_border_image;
// The level palette as loaded by level_load_palette (colour 0 black).
extern std::array<std::uint8_t, level_palette_size> level_palette;
// The draw list's entries (16 bytes each), all zero at set-up.
extern std::uint8_t* level_draw_list;
extern std::uint32_t level_draw_list_capacity;
// The kind carried into the next level per invention kind ("INVCAR") is
// invention_carry_table; the objectives text is data_briefing_text.

// Per team, the kind of its creature sheet in the single-player edition: 0
// for the local player's full sheet, 2 for the compact sheets.
extern std::array<std::uint8_t, level_max_players> level_team_sheet_layout;

// ------------------------------------------------------------------ set-up and teardown

// The map codes that start an invention effect for nobody at level start.
struct LevelSpawnCode {
    std::uint16_t code;
    std::uint8_t kind;  // invention kind, 0xFF ends the table
};
extern const std::array<LevelSpawnCode, 13> level_spawn_codes;

// Reads the level, graphics index and settings files of level_number,
// refusing bad data with a message in check (what was taken is given back).
bool level_load_files_checked(LevelCheck& check);
// The same, ending the program through the fatal path on bad data.
void level_load_files();
void level_setup();
void level_teardown();
void level_teardown_on_error();
void level_build_row_offsets();
void level_alloc_units();
void level_free_units();
void level_alloc_objects();
void level_alloc_things();
void level_alloc_buildings();
void level_alloc_features();
void level_alloc_invention_slots();
void level_free_invention_slots();
void level_load_invention_tables();
void level_load_map();
void level_load_unit_sheets();
void level_free_unit_sheets();
void level_load_palette();
void level_load_start_units();
void level_place_buildings();
void level_spawn_map_objects();
void level_reset_missiles();
std::uint8_t level_is_special_code(std::uint8_t state);
