// Settings file and option helpers: the player's display and sound choices,
// kept from level to level and from run to run in "WINPG.CFG" in the current
// folder, and the small getters, setters and steps the options panel calls.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/bytes.h"

// The settings file's record: 22 bytes, little-endian, no header.
struct ConfigRecord {
    std::uint32_t sfx_volume;             //  0 sound-effect volume 0..2000
    std::uint32_t music_volume;           //  4 music volume 0..1000
    std::int16_t inset_x;                 //  8 horizontal view inset 0..160, steps of 16
    std::int16_t inset_y;                 // 10 vertical view inset 0..120, steps of 12
    std::uint8_t display_mode;            // 12 1 = 320 x 240, 2 = 640 x 480
    std::uint8_t view_double;             // 13 pixel doubling
    std::uint8_t sfx_on;                  // 14 sound effects on
    std::uint8_t music_on;                // 15 music on
    std::uint8_t clouds;                  // 16 clouds option
    std::uint8_t shadows;                 // 17 shadows option
    std::uint8_t advisor_shown;           // 18 advisor shown
    std::uint8_t panel_side;              // 19 0 top, 1 right, 2 bottom, 3 left
    std::uint8_t speed_setting;           // 20 game speed (single-player edition)
    std::uint8_t speed_frames_per_step;   // 21 frames per simulation step (likewise)
};

constexpr std::size_t cfg_record_size = 22;
constexpr const char* cfg_file_name = ".\\WINPG.CFG";

// The stored form. cfg_read leaves the record untouched unless the reader held
// all 22 bytes (then it returns true).
bool cfg_read(ByteReader& r, ConfigRecord& rec);
void cfg_write(ByteWriter& w, const ConfigRecord& rec);

// Option state kept here.
struct ViewInset {
    std::int16_t x;  // 0..160 in steps of 16 (640 x 480 pixels)
    std::int16_t y;  // 0..120 in steps of 12
};
extern ViewInset view_inset;
extern std::uint8_t view_double;   // pixel doubling of the play view
extern std::uint8_t opt_shadows;   // 1 = the draw list shades shadows
extern std::uint8_t opt_clouds;    // 1 = clouds are drawn
extern std::int32_t opt_resolution;          // 0 = 320 x 240, 1 = 640 x 480
extern std::int32_t opt_resolution_applied;  // the value last applied
// Game speed: wanted 16 ms timer ticks per simulation step (1..4), and frames
// per simulation step (0 in the network edition: a step every frame).
extern std::uint8_t speed_setting;
extern std::uint8_t speed_frames_per_step;

// The record as the current state gives it, and the record applied to the
// current state in the fixed order of loading. A field out of its range keeps
// the current value.
void cfg_collect(ConfigRecord& rec);
void cfg_apply(const ConfigRecord& rec);

// Writes "WINPG.CFG" (fatal when it cannot be written, as every file open).
void cfg_save();
// Applies "WINPG.CFG" when it exists and is exactly 22 bytes long; otherwise
// changes nothing.
void cfg_load();

// View size 0..10 = (160 - horizontal inset) / 16.
int view_size_get();
void view_size_set(int value);
void view_size_grow();
void view_size_shrink();

int opt_shadows_get();
int opt_clouds_get();
void opt_shadows_toggle();
void opt_clouds_toggle();

int opt_resolution_get();
void opt_resolution_set(int value);
void opt_resolution_up();
void opt_resolution_down();

// The options table's slider row that has no effect.
int opt_inert_get();
void opt_inert_set(int value);
void opt_inert_up();
void opt_inert_down();
