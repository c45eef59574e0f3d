/*
 * Keeps a list of emitters, each with a particle buffer of its own, and runs short bursts through
 * them. A spawn claims a free emitter and fills its buffer, the update steps the particles and
 * hands the emitter back once it meets none active, and two draw passes read the same records for
 * shadows and sprites. Walks stop at two marks: a start_x of -1 among the particles and
 * emitter_end among the emitters. Until the list is allocated, spawn, update and drawing do
 * nothing.
 */
#include "things/particle.h"

#include <cstdlib>

#include "interface/control.h"
#include "platform/cfg.h"
#include "platform/gfx.h"
#include "platform/gfx_blit.h"
#include "platform/pool.h"
#include "platform/rng.h"
#include "world/map.h"

// Rows of eight consecutive frames, 450 to 497 in all; the zero row is what stops anim_row_count.
ParticleAnimRow particle_anim_table[particle_anim_rows + 1] = {
    {450, 8}, {458, 8}, {466, 8}, {474, 8}, {482, 8}, {490, 8}, {0, 0},
};
std::uint32_t particle_seed = particle_seed_start;
Emitter* particle_emitters = nullptr;

namespace {

int particle_rand() { return rng_next(&particle_seed); }

// Rows before the one with count 0, at most 256 looked at.
int anim_row_count(const ParticleAnimRow* anims) {
    // The cap of 256 keeps every row number below it within the 8-bit anim_row.
    int n = 0;
    while (n < 256 && anims[n].count != 0) ++n;
    return n;
}

// sin(angle) x amount, as the angle stepper gives it.
int sine_of(int angle, int amount) {
    // The stepper takes its input and leaves its result in globals, so this overwrites
    // angle_value, angle_amount and angle_base. The update calls it only after the particle's
    // position has been read out.
    angle_value = static_cast<std::int16_t>(angle);
    angle_amount = static_cast<std::int16_t>(amount);
    angle_base = 0;
    angle_advance(0);
    return angle_result;
}

// Calls f on every active particle of every active emitter.
template <class F>
void for_each_active(F f) {
    if (!particle_emitters) return;
    for (Emitter* e = particle_emitters; e->state != emitter_end; ++e) {
        if (e->state != emitter_active || !e->particles) continue;
        for (int i = 0; i < particle_burst_records; ++i) {
            Particle& p = e->particles[i];
            // Records behind the mark may be left from an earlier, longer burst and must not be
            // visited.
            if (p.start_x == -1) break;
            if (p.active) f(p);
        }
    }
}

int particle_frame(const ParticleAnimRow* anims, const Particle& p) { return anims[p.anim_row].first + p.anim_frame; }

}  // namespace

int particle_emitters_alloc(int n) {
    if (n < 0) n = 0;
    // One extra record holds the end mark. With n = 0 the list is that record alone and every
    // spawn returns 0.
    particle_emitters = pool_alloc_array<Emitter>(static_cast<std::uint32_t>(n) + 1);
    for (int i = 0; i < n; ++i) {
        particle_emitters[i].state = emitter_free;
        particle_emitters[i].particles = pool_alloc_array<Particle>(particle_buffer_records);
    }
    particle_emitters[n].state = emitter_end;
    particle_emitters[n].particles = nullptr;
    particle_seed = particle_seed_start;
    return 1;
}

void particle_emitters_free() {
    if (!particle_emitters) return;
    for (Emitter* e = particle_emitters; e->state != emitter_end; ++e) pool_free(&e->particles);
    pool_free(&particle_emitters);
}

int particle_burst_spawn(std::int16_t x, std::int16_t y, const ParticleAnimRow* anims) {
    if (!particle_emitters || !anims) return 0;
    // 1.
    const int rows = anim_row_count(anims);
    // Without this the row draw below would take a remainder by zero.
    if (rows == 0) return 0;
    // 2.
    Emitter* e = particle_emitters;
    while (e->state != emitter_end && e->state != emitter_free) ++e;
    if (e->state == emitter_end || !e->particles) return 0;
    // 3.
    const int m = 16 + particle_rand() % 32;
    const int big = m + 32;
    const int s = 2 + particle_rand() % 3;
    const int k = 32 + particle_rand() % 31;
    const int c = 16 + particle_rand() % 16;
    const int b = 1 + particle_rand() % 4;
    // 4.
    for (int i = 0; i < particle_burst_records; ++i) {
        Particle& p = e->particles[i];
        if (i >= c) {
            p.active = 0;
            continue;
        }
        p.x = p.start_x = x;
        p.y = p.start_y = y;
        p.speed = static_cast<std::uint8_t>(s + particle_rand() % 2);
        p.progress = 0;
        p.range = static_cast<std::int16_t>(m + particle_rand() % 32);
        p.direction = static_cast<std::int16_t>(particle_rand() % 360);
        p.ground = p.height = 16;
        // The range as a fraction of big in 128ths, always below 128. With m = 16 and a range of
        // 47 it is 47 * 128 / 48 = 125, so longer hops also rise higher and bounce more often.
        const int share = p.range * 128 / big;
        p.arc = static_cast<std::int8_t>((share * (k - 16)) >> 7);
        p.arc_angle = 270;
        p.arc_angle_end = 90;
        // With b = 4 and a share of 125 this is 500 >> 7 = 3; with b = 1 it is 0, which still
        // gives one hop.
        p.bounces = static_cast<std::uint8_t>((share * b) >> 7);
        p.anim_row = static_cast<std::uint8_t>(particle_rand() % rows);
        // The row has to be drawn first, as its count bounds the frame. The count is not 0 because
        // the row lies below rows.
        p.anim_frame = static_cast<std::uint8_t>(particle_rand() % anims[p.anim_row].count);
        p.active = 1;
    }
    // 5.
    e->particles[c].start_x = -1;
    e->state = emitter_active;
    return 1;
}

int particle_update_all(const ParticleAnimRow* anims) {
    if (!particle_emitters || !anims) return 0;
    const int rows = anim_row_count(anims);
    int moved = 0;
    for (Emitter* e = particle_emitters; e->state != emitter_end; ++e) {
        if (e->state != emitter_active || !e->particles) continue;
        bool any = false;
        for (int i = 0; i < particle_burst_records; ++i) {
            Particle& p = e->particles[i];
            if (p.start_x == -1) break;
            if (!p.active) continue;
            // Set before the particle moves, so an emitter is freed one update after its last
            // particle ended.
            any = true;
            moved = 1;
            // 1. (A row the table no longer holds shows its first frame.)
            const int count = p.anim_row < rows ? anims[p.anim_row].count : 1;
            if (++p.anim_frame >= count) p.anim_frame = 0;
            // 2.
            angle_value = p.direction;
            angle_amount = p.progress;
            angle_base = p.start_x;
            angle_advance(0);
            // The position is worked out from the hop's start and the whole distance travelled, so
            // rounding does not add up from update to update.
            p.x = angle_result;
            angle_value = p.direction;
            // angle_amount still holds the progress set for x.
            angle_base = p.start_y;
            angle_advance_perp(0);
            p.y = angle_result_perp;
            // 3.
            p.height = static_cast<std::uint8_t>(p.ground + std::abs(sine_of(p.arc_angle + 90, p.arc)));
            // 4.
            const int steps = p.speed ? p.range / p.speed : 0;
            // The phase covers 180 degrees in one hop: range 40 at speed 4 gives 10 steps of 18
            // degrees. A range below the speed gives 0 steps and is treated as one.
            p.arc_angle = static_cast<std::int16_t>(p.arc_angle - 180 / (steps > 0 ? steps : 1));
            // 5.
            p.progress = static_cast<std::int16_t>(p.progress + p.speed);
            if (p.progress >= p.range) {
                // The rounded phase step can stop short of 90 (11 steps of 16 degrees make 176),
                // so the landing height is set outright.
                p.height = p.ground;
                if (p.bounces > 1) {
                    --p.bounces;
                    // The next hop starts where this one was last placed, so there is no jump.
                    // With 3 bounces and range 40 the hops are 40, 20 and 10 long.
                    p.start_x = p.x;
                    p.start_y = p.y;
                    p.progress = 0;
                    p.range = static_cast<std::int16_t>(p.range >> 1);
                    p.arc = static_cast<std::int8_t>(p.arc >> 1);
                    p.arc_angle = 270;
                } else {
                    p.active = 0;
                }
            }
        }
        if (!any) e->state = emitter_free;
    }
    return moved;
}

void particle_draw_all_clipped(const ParticleAnimRow* anims) {
    Image* sheet = gfx_blit.source;
    Image* dest = gfx_blit.destination;
    if (!anims || !sheet || !sheet->pixels || !dest || !dest->pixels) return;
    TileBlitParams& t = gfx_tile_blit;
    t.dest = dest->pixels;
    t.pitch = dest->width;
    t.clip_right = gfx_blit.clip_right;
    t.clip_bottom = gfx_blit.clip_bottom;
    const int frames = sheet->height / 16;
    for_each_active([&](const Particle& p) {
        const int frame = particle_frame(anims, p);
        // The source address below counts 256 bytes a frame, which holds only for a sheet 16 wide
        // and a frame inside it.
        if (frame < 0 || frame >= frames || sheet->width != 16) return;
        t.width = 32;
        t.height = 8;
        t.world_x = p.x;
        t.world_y = static_cast<std::int16_t>(p.y - 16);
        if (gfx_clip_tile_blit() != 1) return;
        // The clip test used a 32 by 8 box; the sprite itself is 16 wide, so this must follow the
        // test.
        t.width = 16;
        t.source = sheet->pixels + static_cast<std::size_t>(frame) * 16 * 16;
        t.source_skip = 0;
        if (view_double) gfx_shadow_masked_2x();
        else gfx_shadow_masked();
    });
}

void particle_draw_all(const ParticleAnimRow* anims) {
    Image* sheet = gfx_blit.source;
    if (!anims || !sheet) return;
    BlitParams& b = gfx_blit;
    for_each_active([&](const Particle& p) {
        // The block is shared, so it is filled afresh for each particle and nothing from the last
        // clip or blit carries over.
        b.source = sheet;
        b.source_stride = sheet->width;
        if (b.destination) b.destination_stride = b.destination->width;
        b.source_x = 0;
        b.source_y = static_cast<std::int16_t>(particle_frame(anims, p) * 16);
        b.width = 16;
        b.height = 16;
        b.world_x = p.x;
        // At the ground height of 16 the sprite's lower edge lies on p.y.
        b.world_y = static_cast<std::int16_t>(p.y - p.height);
        if (!gfx_clip_blit()) return;
        if (view_double) gfx_blit_masked_2x();
        else gfx_blit_masked();
    });
}
