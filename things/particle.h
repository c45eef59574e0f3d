// Particle bursts: cosmetic sprays of 16 to 31 small animated sprites that
// hop outward from a point on half-sine arcs, bounce at half range and
// height, and vanish, each casting a sheared shadow. They draw from a
// generator of their own and never touch the shared world.
#pragma once

#include <cstdint>

struct Particle {
    std::int16_t x;              // ground position, map pixels
    std::int16_t y;
    std::int16_t start_x;        // start of the current hop; -1 ends an emitter's list
    std::int16_t start_y;
    std::uint8_t ground;         // ground height, 16
    std::uint8_t height;         // drawn this much above the ground position
    std::int8_t arc;             // height of the current hop
    std::uint8_t speed;          // distance per update
    std::int16_t direction;      // degrees
    std::int16_t progress;       // distance travelled in the current hop
    std::int16_t range;          // length of the current hop
    std::int16_t arc_angle;      // phase of the hop: 270 at its start, falling toward 90
    std::int16_t arc_angle_end;  // 90
    std::uint8_t bounces;        // hops left; the particle ends after the hop in which it is 1 or 0
    std::uint8_t active;
    std::uint8_t anim_frame;     // index within its animation row
    std::uint8_t anim_row;
};

constexpr int particle_buffer_records = 33;
constexpr int particle_burst_records = 32;

enum EmitterState : std::uint8_t { emitter_free = 0, emitter_active = 1, emitter_end = 2 };

struct Emitter {
    Particle* particles;  // particle_buffer_records records from the pool
    std::uint8_t state;
};

// One animation row: frames first .. first + count - 1 of the level's 16 x 16
// sprite sheet. A row with count 0 ends a table.
struct ParticleAnimRow {
    std::uint16_t first;
    std::uint8_t count;
};

constexpr int particle_anim_rows = 6;
constexpr std::uint32_t particle_seed_start = 429875;

// The bursts' animations. A landing rock widens the first row for the rest of
// the run, so the table is kept as it is changed, across levels.
extern ParticleAnimRow particle_anim_table[particle_anim_rows + 1];
// The seed of the bursts' own generator.
extern std::uint32_t particle_seed;
// n emitters followed by an end record (state 2, no buffer).
extern Emitter* particle_emitters;

// Allocates n emitters with their buffers and the end record; the seed
// starts again. 1 when done.
int particle_emitters_alloc(int n);
// Frees every buffer, then the list.
void particle_emitters_free();
// Starts a burst at (x, y) on the first free emitter; 0 when none is free.
int particle_burst_spawn(std::int16_t x, std::int16_t y, const ParticleAnimRow* anims);
// Moves every particle of every active emitter; 1 when any moved.
int particle_update_all(const ParticleAnimRow* anims);
// The shadows of the particles, into the play view (before the draw list).
void particle_draw_all_clipped(const ParticleAnimRow* anims);
// The particles themselves (after the draw list and the markers).
void particle_draw_all(const ParticleAnimRow* anims);
