#include "world/tileanim.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "interface/control.h"
#include "platform/cpu.h"
#include "platform/gfx.h"
#include "platform/pool.h"
#include "platform/rng.h"
#include "platform/sfx.h"
#include "world/level.h"
#include "world/map.h"
#include "world/sim.h"
#include "world/tick.h"
#include "world/weather.h"

TileAnimation* tile_anim_array = nullptr;
std::uint16_t tile_anim_capacity = 0;

void tile_anim_read(ByteReader& r, TileAnimation& a) {
    a.cell_x = r.i16();
    a.cell_y = r.i16();
    a.kind = r.u8();
    a.state = r.u8();
    a.frame = r.i16();
    a.after_state = r.u8();
    a.w = r.u8();
    a.h = r.u8();
    r.skip(5);
}

void tile_anim_write(ByteWriter& w, const TileAnimation& a) {
    w.i16(a.cell_x);
    w.i16(a.cell_y);
    w.u8(a.kind);
    w.u8(a.state);
    w.i16(a.frame);
    w.u8(a.after_state);
    w.u8(a.w);
    w.u8(a.h);
    w.zeros(5);
}

void tile_anim_alloc(std::uint16_t capacity) {
    tile_anim_capacity = capacity;
    tile_anim_array = pool_alloc_array<TileAnimation>(std::uint32_t{capacity} + 1);
    for (std::uint32_t i = 0; i <= capacity; ++i) {
        tile_anim_array[i].cell_x = level_free_marker;
        tile_anim_array[i].state = 0;
    }
}

void tile_anim_free() { pool_free(&tile_anim_array); }

TileAnimation* tile_anim_current = nullptr;
std::int32_t tile_anim_current_index = -1;

std::uint16_t tile_water_pattern[10][10];
std::int16_t tile_water_counter = 0;
std::int16_t tile_special_counter = 0;
std::int16_t tile_rise_counter = 0;
std::int16_t tile_rise_steps = 0;
std::int8_t tile_rise_direction = 1;

namespace {

enum class Shape { cell, pair, block };

// A kind's frames: one code per frame for cells, the left code for pairs (the
// right one follows it) and the top-left code for blocks (the others are
// +1, +20, +21). Kinds 2 and 9 also write an extra cell per frame.
struct FrameList {
    Shape shape;
    std::uint8_t count;
    std::array<std::uint16_t, 18> first;
    std::array<std::uint16_t, 12> extra;  // 0 = no extra cell
};

constexpr std::array<FrameList, tile_anim_kind_count> frame_lists = {{
    {Shape::cell, 12, {213, 214, 215, 216, 217, 212, 212, 212, 212, 212, 212, 212}, {}},
    {Shape::cell, 12, {201, 202, 203, 204, 203, 204, 203, 204, 203, 204, 201, 200}, {}},
    {Shape::block, 12, {266, 268, 270, 272, 274, 276, 274, 276, 274, 274, 268, 264},
     {138, 138, 158, 178, 139, 159, 139, 159, 139, 139, 138, 138}},
    {Shape::block, 18, {220, 222, 224, 226, 228, 230, 220, 220, 220, 220, 220, 220, 220, 220, 220, 220, 220, 220}, {}},
    {Shape::cell, 16, {181, 182, 183, 183, 183, 183, 183, 183, 183, 183, 183, 181, 180, 180, 180, 180}, {}},
    {Shape::pair, 16, {186, 188, 190, 190, 190, 190, 190, 190, 190, 190, 190, 186, 184, 184, 184, 184}, {}},
    {Shape::pair, 16, {194, 196, 198, 198, 198, 198, 198, 198, 198, 198, 198, 194, 192, 192, 192, 192}, {}},
    {Shape::cell, 0, {}, {}},
    {Shape::block, 7, {232, 234, 236, 238, 260, 262, 232}, {}},
    {Shape::block, 12, {300, 302, 304, 306, 308, 310, 308, 310, 308, 308, 302, 278},
     {138, 139, 158, 178, 179, 159, 179, 159, 179, 179, 139, 138}},
    {Shape::cell, 14, {316, 317, 317, 318, 318, 319, 319, 316, 316, 316, 316, 316, 316, 316}, {}},
}};

constexpr std::uint16_t sound_block_drop = 93;
constexpr std::uint8_t team_nobody = 4;

std::uint16_t random_ground() { return static_cast<std::uint16_t>(sim_rand() % 20); }

// The cells a record's kind covers must lie on the map (the extra cell of
// kinds 2 and 9 is checked where it is written).
bool shape_on_map(const TileAnimation& a, Shape shape) {
    const int w = shape == Shape::cell ? 0 : 1;
    const int h = shape == Shape::block ? 1 : 0;
    return a.cell_x >= 0 && a.cell_y >= 0 && a.cell_x + w < map_width && a.cell_y + h < map_height;
}

std::int32_t cell_index(int x, int y) { return map_row_offsets[y] + x; }

void frame_codes(const FrameList& list, int frame, std::uint16_t codes[4]) {
    const std::uint16_t c = list.first[static_cast<std::size_t>(frame)];
    codes[0] = c;
    codes[1] = static_cast<std::uint16_t>(c + 1);
    if (list.shape == Shape::block) {
        codes[2] = static_cast<std::uint16_t>(c + 20);
        codes[3] = static_cast<std::uint16_t>(c + 21);
    }
}

// Writes the current frame, advances, and takes the after-state once the list
// has run out. Returns true when the record has just been freed.
bool step_frames(const FrameList& list) {
    TileAnimation& a = *tile_anim_current;
    if (!shape_on_map(a, list.shape) || a.frame < 0 || a.frame >= list.count) {
        a.state = tile_anim_idle;
        return false;
    }
    const std::int32_t i = cell_index(a.cell_x, a.cell_y);
    std::uint16_t codes[4];
    frame_codes(list, a.frame, codes);
    switch (list.shape) {
    case Shape::cell: map_cells[i] = codes[0]; break;
    case Shape::pair: tile_stamp_block(i, 1, 0, codes); break;
    case Shape::block: tile_stamp_block(i, 1, 1, codes); break;
    }
    a.frame = static_cast<std::int16_t>(a.frame + 1);
    if (a.frame < list.count) return false;
    a.state = a.after_state;
    return a.state == tile_anim_idle;
}

void step_cell(int kind) {
    if (step_frames(frame_lists[static_cast<std::size_t>(kind)])) {
        const TileAnimation& a = *tile_anim_current;
        map_cells[cell_index(a.cell_x, a.cell_y)] = random_ground();
    }
}

void step_pair(int kind) {
    if (step_frames(frame_lists[static_cast<std::size_t>(kind)])) {
        const TileAnimation& a = *tile_anim_current;
        tile_clear_block(cell_index(a.cell_x, a.cell_y), 1, 0);
    }
}

void step_block(int kind) {
    if (step_frames(frame_lists[static_cast<std::size_t>(kind)])) {
        const TileAnimation& a = *tile_anim_current;
        tile_clear_block(cell_index(a.cell_x, a.cell_y), 1, 1);
    }
}

// Kinds 2 and 9: the cell left of the block's bottom row shows its own codes.
void step_block_extra(int kind) {
    const FrameList& list = frame_lists[static_cast<std::size_t>(kind)];
    TileAnimation& a = *tile_anim_current;
    const bool extra_on_map = a.cell_x >= 1 && shape_on_map(a, Shape::block);
    const int ex = a.cell_x - 1, ey = a.cell_y + 1;
    if (extra_on_map && a.frame >= 0 && a.frame < list.count)
        map_cells[cell_index(ex, ey)] = list.extra[static_cast<std::size_t>(a.frame)];
    if (step_frames(list) && extra_on_map) tile_clear_block(cell_index(ex, ey), 0, 0);
}

void kind_0() { if (sim_step_due) step_cell(0); }
void kind_1() { if (sim_step_due) step_cell(1); }
void kind_2() { if (sim_step_due) step_block_extra(2); }
void kind_3() {
    if (!sim_step_due) return;
    step_block(3);
    const TileAnimation& a = *tile_anim_current;
    if (a.frame == 3)
        sfx_play(sound_block_drop, sfx_mode_positional, static_cast<std::int16_t>(a.cell_x * 16), static_cast<std::int16_t>(a.cell_y * 16),
                 team_nobody, nullptr);
}
void kind_4() { if (sim_step_due) step_cell(4); }
void kind_5() { if (sim_step_due) step_pair(5); }
void kind_6() { if (sim_step_due) step_pair(6); }
void kind_7() {
    if (!sim_step_due) return;
    TileAnimation& a = *tile_anim_current;
    a.frame = static_cast<std::int16_t>(a.frame - 1);
    if (a.frame > 0) return;
    a.state = a.after_state;
    if (a.state == tile_anim_idle && shape_on_map(a, Shape::cell)) map_cells[cell_index(a.cell_x, a.cell_y)] = random_ground();
}
void kind_8() { if (sim_step_due) step_block(8); }
void kind_9() { if (sim_step_due) step_block_extra(9); }
void kind_10() { if (sim_step_due) step_cell(10); }

bool is_water(std::uint16_t c) { return c >= 340 && c <= 359; }

// The water pattern's rows laid out along a run of cells: codes(r)[k] is
// tile_water_pattern[r][k % 10]. Rebuilt when the pattern or the run's length
// changes, so a row of the view takes its water codes by position.
class WaterRuns {
public:
    const std::uint16_t* row(int r) const { return codes_.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(length_); }
    void update(int length) {
        if (length <= length_ && std::memcmp(pattern_, tile_water_pattern, sizeof pattern_) == 0) return;
        std::memcpy(pattern_, tile_water_pattern, sizeof pattern_);
        length_ = std::max(length, length_);
        // Eight codes past the last run: the runs are written eight codes at a time.
        codes_.resize(static_cast<std::size_t>(length_) * 10 + 8);
        // Each row twice over, so that any eight codes of its period are one
        // read; all ten rows first, then the runs read from them (a read of
        // codes just stored by other stores waits for them, and a run read
        // from itself would wait at every step).
        for (int r = 0; r < 10; ++r) {
            std::memcpy(twice_[r], pattern_[r], sizeof pattern_[r]);
            std::memcpy(twice_[r] + 10, pattern_[r], sizeof pattern_[r]);
        }
        for (int r = 0; r < 10; ++r) {
            std::uint16_t* out = codes_.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(length_);
            // Codes k..k + 7 are the period's from k % 10 (the last step's
            // spill into the next run is written over by it).
            for (int k = 0, from = 0; k < length_; k += 8, from = from >= 2 ? from - 2 : from + 8)
                std::memcpy(out + k, twice_[r] + from, 8 * sizeof *out);
        }
    }

private:
    std::uint16_t pattern_[10][10] = {};
    std::uint16_t twice_[10][20] = {};
    int length_ = 0;
    std::vector<std::uint16_t> codes_;
};

WaterRuns water_runs;

// The view's runs of cells below go through loops without a branch per cell,
// which the compiler runs several cells at a time: each is built twice, for
// the plain instruction set and for AVX2 (sixteen cells a step), and the
// machine's own is taken.
#if defined(__x86_64__) || defined(__i386__)
#define POG_CELLS_AVX2 1
#define POG_CELLS_AVX2_TARGET __attribute__((target("avx2,popcnt,bmi2")))
#else
#define POG_CELLS_AVX2 0
#define POG_CELLS_AVX2_TARGET
#endif

bool cells_avx2() {
#if POG_CELLS_AVX2
    return cpu_avx2();
#else
    return false;
#endif
}

// Every water cell of the run takes the code beside it.
[[gnu::always_inline]] inline void take_water_codes_run(std::uint16_t* __restrict cells,
                                                        const std::uint16_t* __restrict codes, int n) {
    for (int i = 0; i < n; ++i) {
        const std::uint16_t c = cells[i];
        const std::uint16_t w = codes[i];
        cells[i] = static_cast<std::uint16_t>(c - 340) < 20 ? w : c;
    }
}

// Whether the run holds a flickering (1199, 1274, 1275) or rising (117..119)
// tile.
[[gnu::always_inline]] inline bool has_flicker_or_rise_run(const std::uint16_t* cells, int n) {
    unsigned any = 0;
    for (int i = 0; i < n; ++i) {
        const std::uint16_t c = cells[i];
        any |= static_cast<unsigned>(static_cast<std::uint16_t>(c - 117) <= 2) | static_cast<unsigned>(c == 1199) |
               static_cast<unsigned>(static_cast<std::uint16_t>(c - 1274) <= 1);
    }
    return any != 0;
}

// Every water cell of the run takes its next frame, as without waves; the
// number of water cells.
[[gnu::always_inline]] inline int next_water_frames_run(std::uint16_t* cells, int n) {
    int water = 0;
    for (int i = 0; i < n; ++i) {
        const std::uint16_t c = cells[i];
        const bool is = static_cast<std::uint16_t>(c - 340) < 20;
        std::uint16_t v = static_cast<std::uint16_t>((c >= 350 ? c - 10 : c) + 1);
        if (v >= 350) v = 340;
        cells[i] = is ? v : c;
        water += is;
    }
    return water;
}

// The rows y0..y1 - 1 of the view, from column x0, n cells each: every water
// cell takes its pattern code; and every water cell takes its next frame, as
// without waves, giving the number of water cells.
void take_water_rows_plain(int x0, int y0, int y1, int n) {
    for (int y = y0; y < y1; ++y) take_water_codes_run(map_cells + cell_index(x0, y), water_runs.row(y % 10) + x0 % 10, n);
}
int next_water_rows_plain(int x0, int y0, int y1, int n) {
    int water = 0;
    for (int y = y0; y < y1; ++y) water += next_water_frames_run(map_cells + cell_index(x0, y), n);
    return water;
}
bool has_flicker_or_rise_plain(const std::uint16_t* cells, int n) { return has_flicker_or_rise_run(cells, n); }

// A water cell of a storm's water step: its next frame, with a wave where
// its draw is below wave_below.
[[gnu::always_inline]] inline void storm_water_cell(std::uint16_t& c, std::uint32_t& seed, int wave_below) {
    if (!is_water(c)) return;
    int v = c >= 350 ? c - 10 : c;
    if (++v >= 350) v = 340;
    const int r = rng_next(&seed);
    c = static_cast<std::uint16_t>(r % 10 < wave_below ? v + 10 : v);
}

#if POG_CELLS_AVX2
// Sixteen cells a step; a run's last cells are the last sixteen, taken again
// where a step can be (a water cell that took its code keeps it), else under
// a mask of the cells not yet taken. Shorter runs go the plain way.
POG_CELLS_AVX2_TARGET inline __m256i cells_at(const std::uint16_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
// Lanes of codes base..base + span (unsigned).
POG_CELLS_AVX2_TARGET inline __m256i cells_within(__m256i c, int base, int span) {
    const __m256i d = _mm256_sub_epi16(c, _mm256_set1_epi16(static_cast<short>(base)));
    return _mm256_cmpeq_epi16(_mm256_min_epu16(d, _mm256_set1_epi16(static_cast<short>(span))), d);
}

// Lanes of water codes 340..359, in one compare: moved by 0x8000 - 340,
// they are the twenty lowest signed words.
POG_CELLS_AVX2_TARGET inline __m256i water_lanes(__m256i c) {
    const __m256i v = _mm256_add_epi16(c, _mm256_set1_epi16(static_cast<short>(0x8000 - 340)));
    return _mm256_cmpgt_epi16(_mm256_set1_epi16(static_cast<short>(-32768 + 20)), v);
}

POG_CELLS_AVX2_TARGET inline void take_water_codes16(std::uint16_t* cells, const std::uint16_t* codes) {
    const __m256i c = cells_at(cells);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(cells), _mm256_blendv_epi8(c, cells_at(codes), water_lanes(c)));
}

POG_CELLS_AVX2_TARGET inline bool has_flicker_or_rise16(const std::uint16_t* cells) {
    const __m256i c = cells_at(cells);
    const __m256i hit = _mm256_or_si256(_mm256_or_si256(cells_within(c, 117, 2), cells_within(c, 1274, 1)),
                                        _mm256_cmpeq_epi16(c, _mm256_set1_epi16(1199)));
    return !_mm256_testz_si256(hit, hit);
}

POG_CELLS_AVX2_TARGET bool has_flicker_or_rise_avx2(const std::uint16_t* cells, int n) {
    if (n < 16) return has_flicker_or_rise_run(cells, n);
    int i = 0;
    for (; i + 16 <= n; i += 16)
        if (has_flicker_or_rise16(cells + i)) return true;
    return i < n && has_flicker_or_rise16(cells + n - 16);
}

// Lanes 16 - k .. 15 of tail_lanes + k are set.
alignas(32) constexpr std::uint16_t tail_lanes[32] = {0,      0,      0,      0,      0,      0,      0,      0,
                                                      0,      0,      0,      0,      0,      0,      0,      0,
                                                      0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
                                                      0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};

// The lanes of lanes that are water take their next frame; their number.
POG_CELLS_AVX2_TARGET inline int next_water_frames16(std::uint16_t* cells, __m256i lanes) {
    const __m256i c = cells_at(cells);
    const __m256i is = _mm256_and_si256(cells_within(c, 340, 19), lanes);
    // Frames 350..359 are 340..349 with a wave; the next frame after 349 is 340.
    const __m256i wave = _mm256_cmpgt_epi16(_mm256_sub_epi16(c, _mm256_set1_epi16(340)), _mm256_set1_epi16(9));
    __m256i v = _mm256_sub_epi16(_mm256_add_epi16(c, _mm256_set1_epi16(1)), _mm256_and_si256(wave, _mm256_set1_epi16(10)));
    v = _mm256_blendv_epi8(v, _mm256_set1_epi16(340), _mm256_cmpeq_epi16(v, _mm256_set1_epi16(350)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(cells), _mm256_blendv_epi8(c, v, is));
    return std::popcount(static_cast<unsigned>(_mm256_movemask_epi8(is))) / 2;
}

POG_CELLS_AVX2_TARGET inline int next_water_frames_avx2(std::uint16_t* cells, int n) {
    if (n < 16) return next_water_frames_run(cells, n);
    const __m256i all = _mm256_set1_epi16(-1);
    int water = 0;
    int i = 0;
    for (; i + 16 <= n; i += 16) water += next_water_frames16(cells + i, all);
    if (i < n) water += next_water_frames16(cells + n - 16, cells_at(tail_lanes + (n - i)));
    return water;
}

// The map's and the pattern's rows are looked up once: the stores to the
// cells may write anywhere as far as the compiler knows.
POG_CELLS_AVX2_TARGET void take_water_rows_avx2(int x0, int y0, int y1, int n) {
    if (y0 >= y1) return;
    std::uint16_t* const cells = map_cells + x0;
    const std::int32_t* row = map_row_offsets + y0;
    const std::int32_t* const rows_end = map_row_offsets + y1;
    const std::ptrdiff_t pattern_row = water_runs.row(1) - water_runs.row(0);
    const std::uint16_t* const codes_first = water_runs.row(0) + x0 % 10;
    const std::uint16_t* const codes_last = codes_first + 9 * pattern_row;
    const std::uint16_t* codes = codes_first + (y0 % 10) * pattern_row;
    if (n < 16) {
        for (; row != rows_end; ++row, codes = codes == codes_last ? codes_first : codes + pattern_row)
            take_water_codes_run(cells + *row, codes, n);
        return;
    }
    // Whole steps of sixteen up to the last sixteen cells, then those (a
    // water cell taken twice keeps its code).
    // The last sixteen are read before the row's first store: read after a
    // store they partly overlap, they would wait for it to reach the cache.
    const int last = n - 16;
    for (; row != rows_end; ++row, codes = codes == codes_last ? codes_first : codes + pattern_row) {
        std::uint16_t* const p = cells + *row;
        const __m256i tail = cells_at(p + last);
        for (int i = 0; i < last; i += 16) take_water_codes16(p + i, codes + i);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + last),
                            _mm256_blendv_epi8(tail, cells_at(codes + last), water_lanes(tail)));
    }
}
POG_CELLS_AVX2_TARGET int next_water_rows_avx2(int x0, int y0, int y1, int n) {
    std::uint16_t* const cells = map_cells + x0;
    const std::int32_t* const rows = map_row_offsets;
    int water = 0;
    for (int y = y0; y < y1; ++y) water += next_water_frames_avx2(cells + rows[y], n);
    return water;
}

// A storm's water step: every water cell takes its next frame, with a wave
// where its draw of the cosmetic generator, in row order, is below
// wave_below. Sixteen cells a step: the draws of a step's water cells are
// the generator's next draws, made at once from jumps of 1..16 draws and
// handed to the water cells in order (pdep); the seed moves on by their
// number.
struct DrawJumps {
    std::uint32_t mul[17], add[17];
};
constexpr DrawJumps draw_jumps = [] {
    DrawJumps j{};
    j.mul[0] = 1;
    j.add[0] = 0;
    for (int k = 1; k <= 16; ++k) {
        j.mul[k] = j.mul[k - 1] * rng_multiplier;
        j.add[k] = j.add[k - 1] * rng_multiplier + rng_increment;
    }
    return j;
}();

POG_CELLS_AVX2_TARGET inline __m256i draws_shown(std::uint32_t seed, const std::uint32_t* mul, const std::uint32_t* add,
                                                 __m256i wave_below) {
    const __m256i s = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_set1_epi32(static_cast<int>(seed)),
                                                          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(mul))),
                                       _mm256_loadu_si256(reinterpret_cast<const __m256i*>(add)));
    const __m256i r = _mm256_and_si256(_mm256_srli_epi32(s, 16), _mm256_set1_epi32(0x7FFF));
    // r / 10 for r below 2^15: (r * 52429) >> 19.
    const __m256i q = _mm256_srli_epi32(_mm256_mullo_epi32(r, _mm256_set1_epi32(52429)), 19);
    const __m256i rem = _mm256_sub_epi32(r, _mm256_mullo_epi32(q, _mm256_set1_epi32(10)));
    return _mm256_cmpgt_epi32(wave_below, rem);
}

POG_CELLS_AVX2_TARGET inline std::uint32_t storm_water16(std::uint16_t* cells, __m256i lanes, std::uint32_t seed,
                                                         __m256i wave_below) {
    const __m256i c = cells_at(cells);
    const __m256i is = _mm256_and_si256(cells_within(c, 340, 19), lanes);
    const auto water = static_cast<std::uint32_t>(_pext_u32(static_cast<std::uint32_t>(_mm256_movemask_epi8(is)), 0x55555555u));
    if (!water) return seed;
    const int m = std::popcount(water);
    const __m256i wave_frame = _mm256_cmpgt_epi16(_mm256_sub_epi16(c, _mm256_set1_epi16(340)), _mm256_set1_epi16(9));
    __m256i v = _mm256_sub_epi16(_mm256_add_epi16(c, _mm256_set1_epi16(1)), _mm256_and_si256(wave_frame, _mm256_set1_epi16(10)));
    v = _mm256_blendv_epi8(v, _mm256_set1_epi16(340), _mm256_cmpeq_epi16(v, _mm256_set1_epi16(350)));
    const unsigned shown = cpu_lanes8(draws_shown(seed, draw_jumps.mul + 1, draw_jumps.add + 1, wave_below)) |
                           cpu_lanes8(draws_shown(seed, draw_jumps.mul + 9, draw_jumps.add + 9, wave_below)) << 8;
    const unsigned waves = _pdep_u32(shown, water);
    const __m256i bits = _mm256_setr_epi16(1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096, 8192, 16384, -32768);
    const __m256i wave = _mm256_cmpeq_epi16(_mm256_and_si256(_mm256_set1_epi16(static_cast<short>(waves)), bits), bits);
    v = _mm256_blendv_epi8(v, _mm256_add_epi16(v, _mm256_set1_epi16(10)), wave);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(cells), _mm256_blendv_epi8(c, v, is));
    return draw_jumps.mul[m] * seed + draw_jumps.add[m];
}

// One row of n cells of a storm's water step; the seed after its draws.
POG_CELLS_AVX2_TARGET inline std::uint32_t storm_water_row_avx2(std::uint16_t* row, int n, std::uint32_t seed, int wave_below) {
    if (n < 16) {
        for (int x = 0; x < n; ++x) storm_water_cell(row[x], seed, wave_below);
        return seed;
    }
    const __m256i below = _mm256_set1_epi32(wave_below);
    const __m256i all = _mm256_set1_epi16(-1);
    int i = 0;
    for (; i + 16 <= n; i += 16) seed = storm_water16(row + i, all, seed, below);
    if (i < n) seed = storm_water16(row + n - 16, cells_at(tail_lanes + (n - i)), seed, below);
    return seed;
}

POG_CELLS_AVX2_TARGET std::uint32_t storm_water_rows_avx2(int x0, int y0, int y1, int n, std::uint32_t seed, int wave_below) {
    std::uint16_t* const cells = map_cells + x0;
    const std::int32_t* const rows = map_row_offsets;
    for (int y = y0; y < y1; ++y) seed = storm_water_row_avx2(cells + rows[y], n, seed, wave_below);
    return seed;
}

// Whether the row of n cells holds a flickering tile about to draw (1274).
POG_CELLS_AVX2_TARGET bool row_has_flicker_draw_avx2(const std::uint16_t* row, int n) {
    if (n < 16) {
        for (int x = 0; x < n; ++x)
            if (row[x] == 1274) return true;
        return false;
    }
    const __m256i code = _mm256_set1_epi16(1274);
    __m256i hit = _mm256_setzero_si256();
    int i = 0;
    for (; i + 16 <= n; i += 16) hit = _mm256_or_si256(hit, _mm256_cmpeq_epi16(cells_at(row + i), code));
    if (i < n) hit = _mm256_or_si256(hit, _mm256_cmpeq_epi16(cells_at(row + n - 16), code));
    return !_mm256_testz_si256(hit, hit);
}

// A row's water cells on a water step that is also a flicker or rise step,
// when no cell of the row draws for its flicker: the water cells' draws are
// then the row's only ones, in their order. The seed after them.
POG_CELLS_AVX2_TARGET std::uint32_t water_row_avx2(std::uint16_t* row, int n, std::uint32_t seed, int wave_below) {
    if (wave_below != 0) return storm_water_row_avx2(row, n, seed, wave_below);
    return rng_skip(seed, static_cast<unsigned>(next_water_frames_avx2(row, n)));
}
#endif

void take_water_rows(int x0, int y0, int y1, int n) {
#if POG_CELLS_AVX2
    if (cells_avx2()) return take_water_rows_avx2(x0, y0, y1, n);
#endif
    take_water_rows_plain(x0, y0, y1, n);
}
int next_water_rows(int x0, int y0, int y1, int n) {
#if POG_CELLS_AVX2
    if (cells_avx2()) return next_water_rows_avx2(x0, y0, y1, n);
#endif
    return next_water_rows_plain(x0, y0, y1, n);
}
using FlickerTest = bool (*)(const std::uint16_t* cells, int n);
FlickerTest flicker_test() {
#if POG_CELLS_AVX2
    if (cells_avx2()) return has_flicker_or_rise_avx2;
#endif
    return has_flicker_or_rise_plain;
}

}  // namespace

const TileAnimHandler tile_anim_handlers[tile_anim_kind_count] = {kind_0, kind_1, kind_2, kind_3, kind_4, kind_5,
                                                                  kind_6, kind_7, kind_8, kind_9, kind_10};

int tile_anim_frame_count(int kind) {
    if (kind < 0 || kind >= tile_anim_kind_count) return 0;
    return frame_lists[static_cast<std::size_t>(kind)].count;
}

int tile_anim_frame_codes(int kind, int frame, std::uint16_t codes[4], int* extra) {
    *extra = -1;
    if (frame < 0 || frame >= tile_anim_frame_count(kind)) return 0;
    const FrameList& list = frame_lists[static_cast<std::size_t>(kind)];
    frame_codes(list, frame, codes);
    if (list.extra[0] != 0) *extra = list.extra[static_cast<std::size_t>(frame)];
    return list.shape == Shape::cell ? 1 : list.shape == Shape::pair ? 2 : 4;
}

void tile_anim_find_free() {
    tile_anim_current = nullptr;
    tile_anim_current_index = -1;
    if (!tile_anim_array) return;
    for (std::int32_t i = 0; i < tile_anim_capacity; ++i) {
        TileAnimation& a = tile_anim_array[i];
        if (a.state == tile_anim_idle || a.cell_x == tile_anim_end_marker) {
            tile_anim_current = &a;
            tile_anim_current_index = i;
            return;
        }
    }
}

void tile_anim_update() {
    if (!tile_anim_array) return;
    for (std::int32_t i = 0; i < tile_anim_capacity; ++i) {
        TileAnimation& a = tile_anim_array[i];
        if (a.cell_x == tile_anim_end_marker) break;
        if (a.state != tile_anim_running || a.kind >= tile_anim_kind_count) continue;
        tile_anim_current = &a;
        tile_anim_current_index = i;
        tile_anim_handlers[a.kind]();
    }
}

int tile_anim_start_at(std::int16_t cell_x, std::int16_t cell_y, std::int16_t steps) {
    tile_anim_find_free();
    if (!tile_anim_current) return 0;
    TileAnimation& a = *tile_anim_current;
    a.cell_x = cell_x;
    a.cell_y = cell_y;
    a.kind = tile_anim_kind_countdown;
    a.state = tile_anim_running;
    a.after_state = tile_anim_idle;
    a.frame = steps;
    a.w = 0;
    a.h = 0;
    return 1;
}

void tile_randomise_water() {
    for (int y = 0; y < map_height; ++y)
        for (int x = 0; x < map_width; ++x) {
            std::uint16_t& c = map_cells[cell_index(x, y)];
            if (is_water(c)) c = static_cast<std::uint16_t>(340 + sim_rand() % 10);
        }
    tile_water_counter = 0;
    tile_special_counter = 0;
    tile_rise_counter = 0;
    tile_rise_steps = 0;
    tile_rise_direction = 1;
    for (int r = 0; r < 10; ++r)
        for (int k = 0; k < 10; ++k) tile_water_pattern[r][k] = static_cast<std::uint16_t>(340 + (r * 4 + k * 8) % 20);
}

void tile_animate_visible() {
    const bool pattern_set = level_graphics_set == 5;
    const bool storm = weather_event_running();
    bool water_step = false;
    if (pattern_set) {
        if (sim_beat_due() && ++tile_water_counter >= 3) {
            tile_water_counter = 0;
            for (auto& row : tile_water_pattern)
                for (auto& c : row) {
                    c = static_cast<std::uint16_t>(c + 4);
                    if (c > 359) c = static_cast<std::uint16_t>(c - 20);
                }
        }
    } else {
        ++tile_water_counter;
        int due = 6;
        if (storm && 10 - weather_intensity < due) due = 10 - weather_intensity;
        if (tile_water_counter >= due) {
            water_step = true;
            tile_water_counter = 0;
        }
    }
    const bool special_step = ++tile_special_counter >= 12;
    if (special_step) tile_special_counter = 0;
    const bool rise_step = ++tile_rise_counter >= 120;
    if (rise_step) tile_rise_counter = 0;
    const bool rising = tile_rise_direction > 0;
    if (rise_step && ++tile_rise_steps >= 10) {
        tile_rise_steps = 0;
        tile_rise_direction = static_cast<std::int8_t>(-tile_rise_direction);
    }

    if (!map_cells || control_local_player < 0 || control_local_player >= control_rows) return;
    // On a tick that steps nothing no cell of the view changes.
    if (!pattern_set && !water_step && !special_step && !rise_step) return;
    const PlayerControl& view = control_table[control_local_player];
    const int x0 = view.view_x < 0 ? 0 : view.view_x >> 4;
    const int y0 = view.view_y < 0 ? 0 : view.view_y >> 4;
    const int x1 = std::min<int>(x0 + gfx_view_cols + 1, map_width);
    const int y1 = std::min<int>(y0 + gfx_view_rows + 1, map_height);
    if (x0 >= x1) return;
    if (pattern_set) {
        // The water takes the pattern; it draws nothing, so the flickers and
        // rises below can follow in a pass of their own.
        const int n = x1 - x0;
        water_runs.update(n + 9);
        take_water_rows(x0, y0, y1, n);
    }
    // The cosmetic generator's seed kept in a register for the pass: the same
    // draws, in the same cell order, as through rng_next.
    std::uint32_t seed = game_fx_seed;
    const auto draw = [&seed] { return rng_next(&seed); };
    const bool water_draws = water_step && !pattern_set;
    const int wave_below = storm ? weather_intensity : 0;  // a draw below it shows a wave
    const auto water_frame = [&](std::uint16_t c) {
        int v = c >= 350 ? c - 10 : c;
        if (++v >= 350) v = 340;
        return static_cast<std::uint16_t>(draw() % 10 < wave_below ? v + 10 : v);
    };
    if (water_draws && !special_step && !rise_step && wave_below == 0) {
        // Only the water steps, and no draw shows a wave: each water cell's
        // draw moves the generator on and decides nothing else.
        seed = rng_skip(seed, static_cast<unsigned>(next_water_rows(x0, y0, y1, x1 - x0)));
        game_fx_seed = seed;
        return;
    }
    if (water_draws && !special_step && !rise_step) {
        // Only the water steps.
#if POG_CELLS_AVX2
        if (cells_avx2()) {
            game_fx_seed = storm_water_rows_avx2(x0, y0, y1, x1 - x0, seed, wave_below);
            return;
        }
#endif
        for (int y = y0; y < y1; ++y) {
            std::uint16_t* const row = map_cells + cell_index(0, y);
            for (int x = x0; x < x1; ++x)
                if (is_water(row[x])) row[x] = water_frame(row[x]);
        }
        game_fx_seed = seed;
        return;
    }
    if (!special_step && !rise_step) return;
    const auto step_cell = [&](std::uint16_t& c) {
        if (c < 117) return;  // below every code that steps
        if (is_water(c)) {
            if (water_draws) c = water_frame(c);
        } else if (special_step && (c == 1199 || c == 1275)) {
            c = 1274;
        } else if (special_step && c == 1274) {
            c = draw() % 10 < 9 ? 1199 : 1275;
        } else if (rise_step && rising && (c == 117 || c == 118)) {
            c = static_cast<std::uint16_t>(c + 1);
        } else if (rise_step && !rising && (c == 118 || c == 119)) {
            c = static_cast<std::uint16_t>(c - 1);
        }
    };
    const FlickerTest has_flicker = flicker_test();
#if POG_CELLS_AVX2
    const bool avx2 = cells_avx2();
#endif
    for (int y = y0; y < y1; ++y) {
        std::uint16_t* const row = map_cells + cell_index(0, y);
        if (water_draws) {
#if POG_CELLS_AVX2
            if (avx2 && !row_has_flicker_draw_avx2(row + x0, x1 - x0)) {
                // The water first, then the row's other cells, none of which
                // draws.
                seed = water_row_avx2(row + x0, x1 - x0, seed, wave_below);
                for (int b = x0; b < x1; b += 16) {
                    const int e = std::min(b + 16, x1);
                    if (!has_flicker(row + b, e - b)) continue;
                    for (int x = b; x < e; ++x)
                        if (!is_water(row[x])) step_cell(row[x]);
                }
                continue;
            }
#endif
            for (int x = x0; x < x1; ++x) step_cell(row[x]);
            continue;
        }
        // Without water draws, a run of cells with no flickering or rising
        // tile has nothing to change: first the whole row, then its runs.
        if (!has_flicker(row + x0, x1 - x0)) continue;
        for (int b = x0; b < x1; b += 16) {
            const int e = std::min(b + 16, x1);
            if (!has_flicker(row + b, e - b)) continue;
            for (int x = b; x < e; ++x) step_cell(row[x]);
        }
    }
    game_fx_seed = seed;
}
