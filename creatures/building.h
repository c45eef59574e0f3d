// Buildings (state 0, type 0..9) and structures (state 1, kind 0..2): one
// 64-byte record each. The level file stores its buildings in the same form.
#pragma once

#include <array>
#include <cstdint>

#include "platform/bytes.h"

struct Building {
    std::int16_t cell_x;                         // +0x00 top-left cell; 0x6789 = free, end of array
    std::int16_t cell_y;                         // +0x02
    std::uint8_t width;                          // +0x04 cells
    std::uint8_t height;                         // +0x05 cells
    std::uint8_t target_type;                    // +0x06 type it grows into, 10 = none
    std::uint8_t owner;                          // +0x07 team 0..3, 4 = nobody
    std::array<std::uint8_t, 4> inside;          // +0x08 occupants inside by class
    std::uint8_t type;                           // +0x0c type 0..9, or structure kind 0..2
    std::uint8_t state;                          // +0x0d 0 building, 1 structure
    std::uint8_t assigned_total;                 // +0x0e occupants in the assigned group
    std::int8_t bob_step;                        // +0x0f exit-panel bobbing step (+1 / -1)
    std::uint16_t output;                        // +0x10 output accumulator
    std::uint8_t invention;                      // +0x12 invention worked on, 0xFF = none
    std::uint8_t total;                          // +0x13 total occupants
    std::int16_t health;                         // +0x14
    std::int16_t activity;                       // +0x16 structure activity counter
    std::int16_t spare;                          // +0x18 cleared on reset only
    std::uint8_t capacity;                       // +0x1a occupants it holds
    std::uint8_t damaged;                        // +0x1b damaged flag
    std::uint8_t output_period;                  // +0x1c ticks (4)
    std::uint8_t output_count;                   // +0x1d
    std::uint8_t release_pacing;                 // +0x1e 0..3
    std::uint8_t release_class;                  // +0x1f class released next
    std::int8_t bob_phase;                       // +0x20 exit-panel bobbing phase 0..4
    std::uint8_t vehicle;                        // +0x21 vehicle parked flag
    std::array<std::uint8_t, 4> leaving;         // +0x22 leaving group by class
    std::array<std::uint8_t, 4> assigned;        // +0x26 assigned group by class
    std::uint8_t leave_timer;                    // +0x2a structure leave queue timer
    std::uint8_t leave_class;                    // +0x2b
    std::array<std::uint8_t, 4> leave_queue;     // +0x2c
    std::uint8_t throw_timer;                    // +0x30 structure throw-out queue timer
    std::uint8_t throw_class;                    // +0x31
    std::array<std::uint8_t, 4> throw_queue;     // +0x32
    std::int8_t attack_pressure;                 // +0x36 below 128
    std::uint8_t smoke;                          // +0x37 smoke countdown
    std::int16_t event_timer;                    // +0x38
    std::uint8_t shield;                         // +0x3a
    std::uint8_t outputs_left;                   // +0x3b outputs until the period returns to 4
    std::uint8_t planned_type;                   // +0x3c 10 = none
    std::uint8_t send_mode;                      // +0x3d
    std::uint8_t causer;                         // +0x3e
    std::uint8_t reserved;                       // +0x3f
};

constexpr std::uint32_t building_record_size = 64;
constexpr std::uint8_t building_type_count = 10;
constexpr std::uint8_t building_type_none = 10;
constexpr std::uint8_t building_structure_kind_count = 3;
constexpr std::uint8_t building_state_building = 0;
constexpr std::uint8_t building_state_structure = 1;

void building_read(ByteReader& r, Building& b);
void building_write(ByteWriter& w, const Building& b);

// Footprint of each building type in cells.
constexpr std::array<std::uint8_t, building_type_count> building_type_width{3, 5, 5, 5, 7, 7, 9, 7, 7, 7};
constexpr std::array<std::uint8_t, building_type_count> building_type_height{3, 3, 3, 4, 4, 3, 3, 6, 6, 7};
// First tile code of a type's footprint, normal and damaged: the cell at
// column dx, row dy shows first + dx + 20 dy.
constexpr std::array<std::uint16_t, building_type_count> building_type_first_tile{374, 774, 654, 494, 480,
                                                                                 360, 420, 560, 680, 800};
constexpr std::array<std::uint16_t, building_type_count> building_type_first_damaged_tile{
    377, 834, 714, 574, 487, 367, 429, 567, 687, 807};
constexpr std::array<std::int16_t, building_type_count> building_type_max_health{2000, 2000, 2000, 2000, 3000,
                                                                                4000, 10000, 6000, 14000, 8000};
constexpr std::array<std::uint8_t, building_type_count> building_type_capacity{10, 20, 20, 20, 25,
                                                                              30, 35, 40, 45, 50};
// Health at or below which a type shows damaged, and at or below which an
// empty one falls (16 further down it collapses).
constexpr std::array<std::int16_t, building_type_count> building_damaged_threshold{-100, -200, -200, -200, -300,
                                                                                  -400, -500, -600, -700, -800};
constexpr std::array<std::int16_t, building_type_count> building_type_collapse_at{
    -1000, -2000, -2000, -2000, -3000, -4000, -5000, -6000, -7000, -8000};
// Health lost per health tick, which is also the number of builders inside
// that a building must hold to grow into the type.
constexpr std::array<std::uint8_t, building_type_count> building_type_decay{1, 2, 2, 2, 3, 4, 5, 6, 7, 8};
// Output accumulated before a birth is announced.
constexpr std::array<std::uint16_t, building_type_count> building_type_output_threshold{
    800, 720, 1600, 1600, 1600, 640, 1280, 560, 1120, 400};
// Types a type grows into, ended by building_type_none; the first is taken as
// the target type when a building takes the type.
constexpr std::array<std::array<std::uint8_t, 4>, building_type_count> building_type_grows_into{{
    {1, 2, 3, 10},
    {5, 10, 10, 10},
    {10, 10, 10, 10},
    {4, 10, 10, 10},
    {10, 10, 10, 10},
    {7, 6, 10, 10},
    {10, 10, 10, 10},
    {9, 8, 10, 10},
    {10, 10, 10, 10},
    {10, 10, 10, 10},
}};
// Invention kinds a type grants its owner, ended by 0xFF.
constexpr std::array<std::array<std::uint8_t, 4>, building_type_count> building_type_inventions{{
    {12, 22, 26, 0xFF},
    {0, 3, 33, 0xFF},
    {0xFF, 0xFF, 0xFF, 0xFF},
    {27, 32, 36, 0xFF},
    {6, 0xFF, 0xFF, 0xFF},
    {15, 47, 0xFF, 0xFF},
    {18, 0xFF, 0xFF, 0xFF},
    {31, 45, 0xFF, 0xFF},
    {10, 0xFF, 0xFF, 0xFF},
    {49, 48, 41, 0xFF},
}};
// Value B a team pays for a new building (the maximum health of type 0).
constexpr std::int32_t building_price = 2000;
// Health of a building just raised or just grown.
constexpr std::int16_t building_start_health = 6;

// The building array of the running level: level_building_capacity + 1
// records, compact, ended by the first record whose cell x is the free marker.
extern Building* building_array;
// The building being acted on (none: null).
extern Building* building_current;

// The last cell the site test examined (-1, -1 before the first).
extern std::int16_t building_site_last_x;
extern std::int16_t building_site_last_y;
// 1 when a building of the type may be raised with its reference point at
// pixel (px, py): its top-left cell is on the map (left in the map probe
// results), no ground mover stands on the footprint, the site keeps clear of
// the map's edges and every cell around it is plain ground.
std::uint8_t building_site_ok(std::int16_t px, std::int16_t py, std::uint8_t type);

struct UnitRecord;

// 1 once building_construct made a building.
extern std::uint8_t building_construct_done;

// A builder (class 1) raises a type-0 building with its reference point at
// pixel (px, py), when its team can pay, the site passes and a record is free;
// the builder becomes the first occupant. The caller pays and removes it.
void building_construct(UnitRecord* unit, std::int16_t px, std::int16_t py);
// 1 when the building can take the type: it grows upwards and to both sides
// on plain ground. With apply 1 the change is made; a refused change with
// apply 1 still costs a quarter of the target type's maximum health.
std::uint8_t building_change_type(Building* b, std::uint8_t type, std::uint8_t apply);
// Restyle building_current: normal or damaged tiles and overlay, and sound.
void building_show_repaired();
void building_show_damaged();
// Clears building_current's tiles and overlay to ground, lowers its owner's
// count of its type and deletes the record.
void building_remove();
// Gives building_current's owner the invention kinds of its type.
void building_grant_inventions();
// building_current := the first free record below the capacity, or null.
void building_alloc();
// Resets building_current's counts, queues and timers.
void building_init_slot();
// Every other building of the same owner takes b's invention kind.
void building_share_invention(const Building* b);

// The overlay of the type beside b (normal or damaged pattern); codes past
// the tile sheet are skipped, cells off the map are left alone.
void building_stamp_overlay(const Building& b, std::uint8_t damaged);
// The same cells back to random ground (shore and water kept).
void building_clear_overlay(const Building& b);
// The type's tiles and overlay, normal or damaged, at b's position.
void building_stamp(const Building& b, std::uint8_t damaged);
