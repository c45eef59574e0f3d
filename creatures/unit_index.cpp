#include "creatures/unit_index.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "creatures/unit.h"
#include "creatures/unit_state.h"
#include "world/level.h"

bool unit_index_enabled = true;
bool unit_index_pass_active = false;
bool unit_index_calm = false;
UnitIndexStep unit_index_step;
bool unit_index_checking = false;
std::uint32_t unit_index_mismatches = 0;
std::uint32_t unit_index_answers = 0;

namespace {

constexpr int cell_shift = unit_index_cell_shift;
constexpr int cell_size = 1 << cell_shift;
constexpr std::int32_t no_cell = -1;
constexpr std::int32_t off_grid = -2;  // stands outside the grid: no cell
constexpr std::int16_t none = -1;
// Touched units looked at again before each question; past this many the
// lists are built again instead.
constexpr std::size_t pending_max = 64;
// A nearest-unit search that has looked at this many cells, or at more cells
// than the teams asked have units, without an answer leaves the rest to the
// scan (which then costs no more than the cells would).
constexpr int ring_cells_max = 400;

struct TeamCells {
    std::vector<std::int16_t> next, prev;
    std::vector<std::int32_t> cell;  // per slot: its cell, no_cell or off_grid
    std::vector<std::uint32_t> place;  // per listed slot: the place_of its record when listed
    const UnitRecord* array = nullptr;  // the array the lists were built from
    int width = 0;  // the grid's width in cells when built
    std::size_t cells = 0;
    int length = 0;                  // slots listed
    int off_grid_count = 0;
    bool dirty = true;
};

bool active = false;
// The last pass ended with its lists up to date, for the pass that follows
// it at once.
bool held = false;
// Between passes units move, come and go without the index: the first
// question of a pass looks at every slot again.
bool resync = false;
int grid_w = 1, grid_h = 1;
std::array<TeamCells, unit_team_count> team_cells;
// The teams listing units off the grid (bit t: team t's off_grid_count is
// not 0).
unsigned off_grid_teams = 0;
// A team's count of units off the grid changes by d.
inline void count_off_grid(TeamCells& tc, int d) {
    tc.off_grid_count += d;
    const unsigned bit = 1u << (&tc - team_cells.data());
    off_grid_teams = tc.off_grid_count ? off_grid_teams | bit : off_grid_teams & ~bit;
}
// Per cell: every team's first slot listed there (none: no unit of the
// team), side by side so that one look finds a cell's units of every team.
using CellHeads = std::array<std::int16_t, unit_team_count>;
constexpr CellHeads no_heads = {none, none, none, none};
// No team lists a unit in the cell (every head none: all bits set).
inline bool no_units(const CellHeads& h) {
    static_assert(sizeof(CellHeads) == sizeof(std::uint64_t) && none == -1);
    std::uint64_t w;
    std::memcpy(&w, h.data(), sizeof w);
    return w == ~std::uint64_t{0};
}
// The teams listing units in a cell: team t's list is not empty when bit 2t
// is set.
inline unsigned listed(const CellHeads& h) {
#if defined(__SSE2__)
    const __m128i w = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(h.data()));
    return ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(w, _mm_set1_epi16(none)))) & 0x55u;
#else
    unsigned m = 0;
    for (std::size_t t = 0; t < h.size(); ++t) m |= static_cast<unsigned>(h[t] != none) << (2 * t);
    return m;
#endif
}

std::vector<CellHeads> heads;
// A bit per cell (cell c: word c / 64, bit c % 64): some team lists a unit
// there. A search passes the empty cells of a row with a look at its words.
std::vector<std::uint64_t> occupied_bits;

inline bool cell_occupied(std::size_t c) { return (occupied_bits[c >> 6] >> (c & 63)) & 1u; }

// The bits of cells c .. c + n - 1 (on the grid, n below 64), from bit 0.
inline std::uint64_t occupied_run(std::size_t c, int n) {
    const std::size_t w = c >> 6;
    const unsigned off = c & 63;
    std::uint64_t bits = occupied_bits[w] >> off;
    if (off + static_cast<unsigned>(n) > 64) bits |= occupied_bits[w + 1] << (64 - off);
    return bits & ((std::uint64_t{1} << n) - 1);
}

// Visits the occupied cells c0..c1 (inclusive) in order.
template <class F>
[[gnu::always_inline]] inline void for_occupied(std::size_t c0, std::size_t c1, F&& visit) {
    if (c0 >> 6 == c1 >> 6) {
        // Within one word.
        const std::size_t w = c0 >> 6;
        std::uint64_t bits = occupied_bits[w] >> (c0 & 63) << (c0 & 63);
        bits &= ~std::uint64_t{0} >> (63 - (c1 & 63));
        for (; bits; bits &= bits - 1) visit(w * 64 + static_cast<std::size_t>(__builtin_ctzll(bits)));
        return;
    }
    for (std::size_t w = c0 >> 6; w <= c1 >> 6; ++w) {
        std::uint64_t bits = occupied_bits[w];
        if (w == c0 >> 6) bits &= ~std::uint64_t{0} << (c0 & 63);
        if (w == c1 >> 6) bits &= ~std::uint64_t{0} >> (63 - (c1 & 63));
        for (; bits; bits &= bits - 1) visit(w * 64 + static_cast<std::size_t>(__builtin_ctzll(bits)));
    }
}
// The stepped unit's team and slot once its step is no longer quiet
// (stepping_team -1: none).
int stepping_team = -1, stepping_slot = 0;
// Other units an effect reached during the step.
std::vector<const UnitRecord*> pending;
bool pending_overflow = false;  // the lists are built again at each question until the step ends
// More to do at the next question than following the stepped and touched
// units: the pass's first look at every slot, a team's lists to build, too
// many touched units.
bool stale = true;
// Teams given a slot during the pass: a record written after their last is
// looked for at every question.
unsigned appending = 0;

int players() { return level_player_count < unit_team_count ? level_player_count : unit_team_count; }

inline std::int32_t cell_of(int x, int y) {
    // A negative coordinate turns into a column or row far past the grid.
    const unsigned cx = static_cast<unsigned>(x) >> cell_shift, cy = static_cast<unsigned>(y) >> cell_shift;
    if (cx >= static_cast<unsigned>(grid_w) || cy >= static_cast<unsigned>(grid_h)) return off_grid;
    return static_cast<std::int32_t>(cy) * grid_w + static_cast<std::int32_t>(cx);
}

inline std::uint32_t place_of(const UnitRecord& u) { return unit_index_place(u); }

void unlink(TeamCells& tc, int i) {
    const std::int32_t c = tc.cell[static_cast<std::size_t>(i)];
    if (c == off_grid) {
        count_off_grid(tc, -1);
    } else if (c >= 0) {
        const std::int16_t n = tc.next[static_cast<std::size_t>(i)], p = tc.prev[static_cast<std::size_t>(i)];
        if (p != none) {
            tc.next[static_cast<std::size_t>(p)] = n;
        } else {
            CellHeads& h = heads[static_cast<std::size_t>(c)];
            h[static_cast<std::size_t>(&tc - team_cells.data())] = n;
            if (n == none && no_units(h)) occupied_bits[static_cast<std::size_t>(c) >> 6] &= ~(std::uint64_t{1} << (c & 63));
        }
        if (n != none) tc.prev[static_cast<std::size_t>(n)] = p;
    }
    tc.cell[static_cast<std::size_t>(i)] = no_cell;
}

void link(TeamCells& tc, int i, std::int32_t c, std::uint32_t place) {
    tc.cell[static_cast<std::size_t>(i)] = c;
    tc.place[static_cast<std::size_t>(i)] = place;
    if (c == off_grid) {
        count_off_grid(tc, 1);
        return;
    }
    occupied_bits[static_cast<std::size_t>(c) >> 6] |= std::uint64_t{1} << (c & 63);
    std::int16_t& head = heads[static_cast<std::size_t>(c)][static_cast<std::size_t>(&tc - team_cells.data())];
    const std::int16_t h = head;
    tc.next[static_cast<std::size_t>(i)] = h;
    tc.prev[static_cast<std::size_t>(i)] = none;
    if (h != none) tc.prev[static_cast<std::size_t>(h)] = static_cast<std::int16_t>(i);
    head = static_cast<std::int16_t>(i);
}

// Lists slot i in the cell its record u stands in.
void link(TeamCells& tc, int i, const UnitRecord& u) { link(tc, i, cell_of(u.x, u.y), place_of(u)); }

void build(int t) {
    TeamCells& tc = team_cells[static_cast<std::size_t>(t)];
    const std::size_t cells = static_cast<std::size_t>(grid_w) * static_cast<std::size_t>(grid_h);
    const std::size_t slots = std::size_t{unit_capacity} + 1;
    // The team's old entries leave the cells.
    for (std::size_t c = 0; c < cells; ++c) {
        CellHeads& h = heads[c];
        if (h[static_cast<std::size_t>(t)] == none) continue;
        h[static_cast<std::size_t>(t)] = none;
        if (no_units(h)) occupied_bits[c >> 6] &= ~(std::uint64_t{1} << (c & 63));
    }
    if (tc.cell.size() != slots) {
        tc.next.assign(slots, none);
        tc.prev.assign(slots, none);
        tc.cell.assign(slots, no_cell);
        tc.place.assign(slots, 0);
    } else {
        std::fill(tc.cell.begin(), tc.cell.end(), no_cell);
    }
    tc.length = 0;
    count_off_grid(tc, -tc.off_grid_count);
    tc.dirty = false;
    const UnitRecord* units = t < players() ? unit_arrays[static_cast<std::size_t>(t)] : nullptr;
    tc.array = units;
    tc.width = grid_w;
    tc.cells = cells;
    if (!units) return;
    int i = 0;
    for (; i <= unit_capacity && units[i].x != level_free_marker; ++i) link(tc, i, units[i]);
    tc.length = i;
}

// The team and slot of a record inside one of the arrays.
bool locate(const UnitRecord* p, int& team, int& slot) {
    if (!p) return false;
    // Nearly always the array of the unit's own team.
    if (p->team < unit_team_count) {
        const UnitRecord* a = unit_arrays[p->team];
        if (a && p >= a && p <= a + unit_capacity) {
            team = p->team;
            slot = static_cast<int>(p - a);
            return true;
        }
    }
    for (int t = 0; t < unit_team_count; ++t) {
        const UnitRecord* a = unit_arrays[static_cast<std::size_t>(t)];
        if (a && p >= a && p <= a + unit_capacity) {
            team = t;
            slot = static_cast<int>(p - a);
            return true;
        }
    }
    return false;
}

// Moves team t's listed slot i from its cell to the one its record u stands
// in now (its place has changed).
inline void relink(TeamCells& tc, std::size_t t, int i, const UnitRecord& u) {
    const auto slot = static_cast<std::size_t>(i);
    const std::int32_t from = tc.cell[slot], to = cell_of(u.x, u.y);
    tc.place[slot] = place_of(u);
    if (from == to) return;
    std::int16_t* const next = tc.next.data();
    std::int16_t* const prev = tc.prev.data();
    if (from == off_grid) {
        count_off_grid(tc, -1);
    } else if (from >= 0) {
        const std::int16_t n = next[slot], p = prev[slot];
        if (p != none) {
            next[p] = n;
        } else {
            CellHeads& h = heads[static_cast<std::size_t>(from)];
            h[t] = n;
            if (n == none && no_units(h)) occupied_bits[static_cast<std::size_t>(from) >> 6] &= ~(std::uint64_t{1} << (from & 63));
        }
        if (n != none) prev[n] = p;
    }
    tc.cell[slot] = to;
    if (to == off_grid) {
        count_off_grid(tc, 1);
        return;
    }
    occupied_bits[static_cast<std::size_t>(to) >> 6] |= std::uint64_t{1} << (to & 63);
    std::int16_t& head = heads[static_cast<std::size_t>(to)][t];
    const std::int16_t h = head;
    next[slot] = h;
    prev[slot] = none;
    if (h != none) prev[h] = static_cast<std::int16_t>(i);
    head = static_cast<std::int16_t>(i);
}

// Moves a slot's entry to the cell its record stands in now.
inline void move_entry(TeamCells& tc, int t, int i, const UnitRecord& u) {
    if (place_of(u) != tc.place[static_cast<std::size_t>(i)]) [[unlikely]]
        relink(tc, static_cast<std::size_t>(t), i, u);
}

// Slot i leaves team t's lists and the slots after it move down one, as
// their records do: every link to a later slot is renumbered.
void remove_slot(TeamCells& tc, int t, int i) {
    unlink(tc, i);
    const auto down = [i](std::int16_t v) { return static_cast<std::int16_t>(v - (v > i)); };
    std::int16_t* next = tc.next.data();
    std::int16_t* prev = tc.prev.data();
    const int n = tc.length;
    int j = 0;
#if defined(__SSE2__)
    // Eight links at a time: a link past i loses one (the compare's -1).
    const __m128i past = _mm_set1_epi16(static_cast<std::int16_t>(i));
    const auto down8 = [&](std::int16_t* to, const std::int16_t* from) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_add_epi16(v, _mm_cmpgt_epi16(v, past)));
    };
    for (; j + 8 <= i; j += 8) {
        down8(next + j, next + j);
        down8(prev + j, prev + j);
    }
#endif
    for (; j < i; ++j) {
        next[j] = down(next[j]);
        prev[j] = down(prev[j]);
    }
    // The later slots' cells and places one down; a slot at the head of its
    // cell's list is its head under its new number.
    std::int32_t* cell = tc.cell.data();
    std::uint32_t* place = tc.place.data();
    const auto later = static_cast<std::size_t>(n - 1 - i);
    std::memmove(cell + i, cell + i + 1, later * sizeof *cell);
    std::memmove(place + i, place + i + 1, later * sizeof *place);
    j = i + 1;
#if defined(__SSE2__)
    for (; j + 8 <= n; j += 8) {
        // (Each store ends before the next block's loads begin.)
        down8(next + j - 1, next + j);
        down8(prev + j - 1, prev + j);
        const __m128i heads8 = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(prev + j - 1)), _mm_set1_epi16(none));
        for (unsigned m = static_cast<unsigned>(_mm_movemask_epi8(heads8)) & 0x5555u; m; m &= m - 1) {
            const int k = j - 1 + (__builtin_ctz(m) >> 1);
            const std::int32_t c = cell[k];
            if (c >= 0) heads[static_cast<std::size_t>(c)][static_cast<std::size_t>(t)] = static_cast<std::int16_t>(k);
        }
    }
#endif
    for (; j < n; ++j) {
        next[j - 1] = down(next[j]);
        prev[j - 1] = down(prev[j]);
        const std::int32_t c = cell[j - 1];
        if (c >= 0 && prev[j - 1] == none) heads[static_cast<std::size_t>(c)][static_cast<std::size_t>(t)] = static_cast<std::int16_t>(j - 1);
    }
    cell[n - 1] = no_cell;
    tc.length = n - 1;
}

void mark_dirty(TeamCells& tc) {
    tc.dirty = true;
    stale = true;
    unit_index_calm = false;
}

// More than the stepped unit's own move happens in its step: from here on it
// is followed by its team and slot.
void leave_quiet() {
    UnitIndexStep& s = unit_index_step;
    if (!s.quiet) return;
    s.quiet = false;
    if (!locate(s.unit, stepping_team, stepping_slot)) stepping_team = -1;
}

// Whether the stepped unit's cell is still the one it began its step in.
bool in_step_cell() {
    const UnitIndexStep& s = unit_index_step;
    return unit_index_same_place(unit_index_xy(*s.unit), s.xy);
}

void follow_slot(int t, int i, const UnitRecord& u) {
    TeamCells& tc = team_cells[static_cast<std::size_t>(t)];
    // Before the pass's first question every slot is looked at anyway.
    if (tc.dirty || resync || i >= tc.length) return;
    move_entry(tc, t, i, u);
}

void follow(const UnitRecord* p) {
    int t = 0, i = 0;
    if (locate(p, t, i)) follow_slot(t, i, *p);
}

void follow_all() {
    if (stepping_team >= 0) follow_slot(stepping_team, stepping_slot, *unit_index_step.unit);
    for (const UnitRecord* p : pending) follow(p);
}

// The stepped unit and the touched ones to where they stand now; too many
// touched: every team's lists are built again at the next question.
void follow_touched() {
    if (pending_overflow) {
        for (TeamCells& tc : team_cells) mark_dirty(tc);
        pending_overflow = false;
    } else {
        follow_all();
    }
}

// Records written after a team's last listed slot join its lists.
void append_new(int t, TeamCells& tc) {
    const UnitRecord* units = t < players() ? unit_arrays[static_cast<std::size_t>(t)] : nullptr;
    while (units && tc.length <= unit_capacity && units[tc.length].x != level_free_marker) {
        link(tc, tc.length, units[tc.length]);
        ++tc.length;
    }
}

// The first of slots i .. n - 1 whose record is not in the place its entry
// was listed in (or a slot near n). Only while every listed unit stands on
// the grid: a free record then stands in another place too.
int first_moved(const UnitRecord* array, const std::uint32_t* seen, int i, int n) {
#if defined(__SSE2__)
    // Four records at a time: the place is each coordinate's 16-bit word
    // shifted right by the cell's shift.
    static_assert(offsetof(UnitRecord, y) == offsetof(UnitRecord, x) + 2);
    const auto xy = [&](int k) {
        std::int32_t w;
        std::memcpy(&w, &array[k].x, sizeof w);
        return _mm_cvtsi32_si128(w);
    };
    // Whether records k .. k + 3 stand where they were listed, lane by lane.
    const auto same4 = [&](int k) {
        const __m128i xy4 = _mm_unpacklo_epi64(_mm_unpacklo_epi32(xy(k), xy(k + 1)), _mm_unpacklo_epi32(xy(k + 2), xy(k + 3)));
        const __m128i place = _mm_srli_epi16(xy4, cell_shift);
        return _mm_cmpeq_epi32(place, _mm_loadu_si128(reinterpret_cast<const __m128i*>(seen + k)));
    };
    // Eight at a time while all stand where they were listed, then four.
    for (; i + 8 <= n; i += 8)
        if (_mm_movemask_epi8(_mm_and_si128(same4(i), same4(i + 4))) != 0xFFFF) break;
    for (; i + 4 <= n; i += 4)
        if (_mm_movemask_epi8(same4(i)) != 0xFFFF) break;
#endif
    for (; i < n && place_of(array[i]) == seen[i]; ++i) {
    }
    return i;
}

// Brings the lists up to date before a question when there is more to do
// than following the stepped and touched units.
void sync_all() {
    leave_quiet();
    // Too many touched units to follow: every list is built again, at each
    // question until the step ends.
    if (pending_overflow)
        for (TeamCells& tc : team_cells) mark_dirty(tc);
    else
        follow_all();
    const std::size_t cells = static_cast<std::size_t>(grid_w) * static_cast<std::size_t>(grid_h);
    if (heads.size() != cells) {
        // Another grid: every team's lists are built anew on it.
        heads.assign(cells, no_heads);
        occupied_bits.assign((cells + 63) / 64, 0);
        for (TeamCells& tc : team_cells) {
            std::fill(tc.cell.begin(), tc.cell.end(), no_cell);
            tc.dirty = true;
        }
    }
    for (int t = 0; t < unit_team_count; ++t) {
        TeamCells& tc = team_cells[static_cast<std::size_t>(t)];
        const UnitRecord* array = t < players() ? unit_arrays[static_cast<std::size_t>(t)] : nullptr;
        if (tc.dirty || tc.array != array || tc.width != grid_w || tc.cells != cells || tc.cell.size() != std::size_t{unit_capacity} + 1) {
            build(t);
            continue;
        }
        if (resync) {
            // Every listed slot to where its record stands now; the slots
            // from the first free one on leave the lists. While every
            // listed unit stands on the grid, a free record (its x the free
            // marker, a column past the grid) is in another place than any.
            const std::uint32_t* seen = tc.place.data();
            const bool on_grid = tc.off_grid_count == 0 && grid_w * cell_size <= level_free_marker;
            for (int i = 0; i < tc.length; ++i) {
                if (on_grid) {
                    i = first_moved(array, seen, i, tc.length);
                    if (i == tc.length) break;
                }
                const UnitRecord& u = array[i];
                if (on_grid && place_of(u) == seen[i]) continue;
                if (u.x == level_free_marker) [[unlikely]] {
                    for (int j = i; j < tc.length; ++j) unlink(tc, j);
                    tc.length = i;
                    break;
                }
                move_entry(tc, t, i, u);
            }
        }
        // Records written into the free slots after the last one.
        append_new(t, tc);
    }
    resync = false;
    stale = pending_overflow;
    unit_index_calm = !stale && pending.empty();
    // The stepped unit is followed by its slot for the rest of its step.
    if (unit_index_step.unit && stepping_team < 0 && !locate(unit_index_step.unit, stepping_team, stepping_slot))
        stepping_team = -1;
}

// Brings the lists up to date before a question (out of line: nearly every
// question finds them so).
[[gnu::noinline]] void sync_slow() {
    if (stale) [[unlikely]] {
        sync_all();
        return;
    }
    if (unit_index_step.quiet) {
        if (!in_step_cell()) [[unlikely]] {
            leave_quiet();
            follow_all();
        }
    } else {
        follow_all();
    }
    for (unsigned a = appending; a; a &= a - 1) {
        const int t = __builtin_ctz(a);
        append_new(t, team_cells[static_cast<std::size_t>(t)]);
    }
}

// The lists are up to date: nothing to look at again, no team's lists to
// build, no slot handed out, and the stepped unit (if any) quiet in the place
// it began its step in, no other followed.
inline bool lists_current() {
    if (stale || appending) return false;
    return unit_index_step.quiet ? in_step_cell() : stepping_team < 0 && pending.empty();
}

inline void sync() {
    if (!lists_current()) [[unlikely]]
        sync_slow();
}

// Visits the occupied cells of the box (pixels, inclusive) row by row.
template <class F>
void for_cells(int x0, int y0, int x1, int y1, F&& visit) {
    if (x1 < 0 || y1 < 0) return;
    const int cx0 = std::max(0, x0 >> cell_shift), cy0 = std::max(0, y0 >> cell_shift);
    const int cx1 = std::min(grid_w - 1, x1 >> cell_shift), cy1 = std::min(grid_h - 1, y1 >> cell_shift);
    if (cx0 > cx1) return;
    for (int cy = cy0; cy <= cy1; ++cy) {
        const auto row = static_cast<std::size_t>(cy * grid_w);
        for_occupied(row + static_cast<std::size_t>(cx0), row + static_cast<std::size_t>(cx1), visit);
    }
}

// Visits the slots every team lists in cell c: visit(team, slot).
template <class F>
inline void for_units_in(std::size_t c, int teams, F&& visit) {
    const CellHeads& h = heads[c];
    for (int t = 0; t < teams; ++t) {
        const TeamCells& tc = team_cells[static_cast<std::size_t>(t)];
        for (std::int16_t i = h[static_cast<std::size_t>(t)]; i != none; i = tc.next[static_cast<std::size_t>(i)]) visit(t, static_cast<int>(i));
    }
}

// ---------------------------------------------------------------- the scans the index stands for

UnitRecord* scan_pick(const UnitRecord& unit, int start) {
    const int n = players();
    UnitRecord* best = nullptr;
    int best_distance = 0;
    for (int k = 0; k < n; ++k) {
        const int t = (start + k) % n;
        if (t == unit.team) continue;
        UnitRecord* units = unit_arrays[static_cast<std::size_t>(t)];
        for (int i = 0; units && i <= unit_capacity && units[i].x != level_free_marker; ++i) {
            UnitRecord& u = units[i];
            const bool class_state = u.state <= 3;
            const int d = std::abs(u.x - unit.x) + std::abs(u.y - unit.y);
            if (!best) {
                if (class_state || u.state == 10) {
                    best = &u;
                    best_distance = d;
                }
            } else if (class_state && d < best_distance) {
                best = &u;
                best_distance = d;
            }
        }
    }
    return best;
}

UnitRecord* scan_melee(const UnitRecord& unit, int start) {
    const int n = players();
    for (int k = 0; k < n; ++k) {
        const int t = (start + k) % n;
        if (t == unit.team) continue;
        UnitRecord* units = unit_arrays[static_cast<std::size_t>(t)];
        for (int i = 0; units && i < unit_capacity && units[i].x != level_free_marker; ++i) {
            UnitRecord& v = units[i];
            const int dy = v.y - unit.y;
            if (dy >= 4 || dy <= -4 || v.state >= 4) continue;
            const int dx = std::abs(v.x - unit.x);
            if (dx <= 4 || dx >= 14) continue;
            return &v;
        }
    }
    return nullptr;
}

// A unit the nearest-enemy search may answer with, standing in the line of
// unit_index_enemy_in_line from (ux, uy).
inline bool in_line(const UnitRecord& v, int ux, int uy, int near, int far, int side) {
    if (v.state > 3 && v.state != 10) return false;
    const int ax = std::abs(v.x - ux), ay = std::abs(v.y - uy);
    const int major = std::max(ax, ay), minor = std::min(ax, ay);
    return major >= near && major <= far && minor <= side;
}

int scan_in_line(const UnitRecord& unit, int near, int far, int side) {
    const int n = players();
    for (int t = 0; t < n; ++t) {
        if (t == unit.team) continue;
        const UnitRecord* units = unit_arrays[static_cast<std::size_t>(t)];
        for (int i = 0; units && i <= unit_capacity && units[i].x != level_free_marker; ++i)
            if (in_line(units[i], unit.x, unit.y, near, far, side)) return 1;
    }
    return 0;
}

// A unit the puncher's blow reaches: 5..13 pixels aside, less than 4 up or
// down, able to be punched; the puncher itself is none.
bool punch_reaches(const UnitRecord& puncher, const UnitRecord& v) {
    // (The puncher itself stands 0 aside.)
    if (static_cast<unsigned>(v.y - puncher.y + 3) > 6u) return false;
    const int dx = std::abs(v.x - puncher.x);
    return dx > 4 && dx < 14 && unit_state_allowed(v.state, 17);
}

// Teams from start, the puncher's own left out, then the puncher's own; slots
// below the capacity in order.
UnitRecord* scan_punch(const UnitRecord& puncher, int start) {
    const int n = players();
    auto scan = [&](int t) -> UnitRecord* {
        UnitRecord* units = unit_arrays[static_cast<std::size_t>(t)];
        for (int i = 0; units && i < unit_capacity && units[i].x != level_free_marker; ++i)
            if (punch_reaches(puncher, units[i])) return &units[i];
        return nullptr;
    };
    for (int k = 0; k < n; ++k) {
        const int t = (start + k) % n;
        if (t == puncher.team) continue;
        if (UnitRecord* v = scan(t)) return v;
    }
    return puncher.team < n ? scan(puncher.team) : nullptr;
}

int scan_shot(int px, int py, UnitRecord** out, int max) {
    int count = 0;
    for (int t = 0; t < players(); ++t) {
        UnitRecord* u = unit_arrays[static_cast<std::size_t>(t)];
        for (int i = 0; u && i <= unit_capacity && u[i].x != level_free_marker; ++i) {
            const int dx = u[i].x + 8 - px, dy = u[i].y + 8 - py;
            if (dx < -6 || dx >= 6 || dy < -6 || dy >= 6 || u[i].state == 9) continue;
            if (count >= max) return -1;
            out[count++] = &u[i];
        }
    }
    return count;
}

// (px, py) lies in the unit's box, its far edges included.
inline bool holds_point(const UnitRecord& u, int px, int py) {
    return (static_cast<unsigned>(px - u.x) <= 16u) & (static_cast<unsigned>(py - u.y) <= 16u);
}

UnitRecord* scan_at_point(int px, int py, int team) {
    for (int t = 0; t < players(); ++t) {
        if (team != 4 && team != t) continue;
        UnitRecord* u = unit_arrays[static_cast<std::size_t>(t)];
        for (int i = 0; u && i <= unit_capacity && u[i].x != level_free_marker; ++i)
            if (holds_point(u[i], px, py)) return &u[i];
    }
    return nullptr;
}

// A unit at (x, y) whose 16-pixel span reaches into the rectangle: its foot
// row inside, and its span over a part of it.
bool span_in_rect(int x, int y, int x0, int y0, int x1, int y1) {
    const bool row = y + 15 >= y0 && y + 15 <= y1;
    const bool span = (x >= x0 && x <= x1) || (x + 15 >= x0 && x + 15 <= x1) || (x <= x0 && x + 15 >= x1);
    return row && span;
}

int scan_count(int team, int x0, int y0, int x1, int y1, int state) {
    int count = 0;
    const UnitRecord* u = team < players() ? unit_arrays[static_cast<std::size_t>(team)] : nullptr;
    for (int i = 0; u && i <= unit_capacity && u[i].x != level_free_marker; ++i)
        if (span_in_rect(u[i].x, u[i].y, x0, y0, x1, y1) && (state == 4 || u[i].state == state)) ++count;
    return count;
}

// ---------------------------------------------------------------- the index's answers

// The nearest-enemy search's answer from the nearest class-state unit found
// within its bound (best), the scan's first unit and whether the bound was
// the first's distance: always true.
inline bool pick_result(UnitRecord* best, UnitRecord* first, bool bound_by_first, UnitRecord** out, bool* beyond) {
    if (best) {
        // Nearer than the first, or the first is a class-state unit itself
        // and so the earliest of all.
        *out = best;
    } else if (bound_by_first) {
        *out = first;
    } else {
        // Every unit within the bound was looked at: the answer stands
        // farther.
        *beyond = true;
    }
    return true;
}

// A nearest-enemy search bound this near goes over the cells within the
// bound row by row instead of ring by ring.
constexpr int box_reach_max = 8 * cell_size;

// The answer of the nearest-enemy search when it stands at most within
// away; else *out null and *beyond set (when there is an answer).
bool index_pick(const UnitRecord& unit, int start, UnitRecord** out, int within, bool* beyond) {
    const int n = players();
    *out = nullptr;
    *beyond = false;
    if (n <= 0) return true;
    const int qx = unit.x, qy = unit.y;
    if (cell_of(qx, qy) < 0) return false;
    // The teams asked (by team; bit 2t of spread each), each with its rank
    // in the scan's order; on the way, the scan's first unit in a class
    // state or in state 10.
    struct Asked {
        const std::int16_t* next;
        UnitRecord* units;
        int rank;
    };
    std::array<Asked, unit_team_count> teams;
    unsigned spread = 0;
    int others = 0;
    UnitRecord* first = nullptr;
    int first_distance = 0;
    for (int k = 0, t = start; k < n; ++k, t = t + 1 < n ? t + 1 : 0) {
        if (t == unit.team) continue;
        const TeamCells& tc = team_cells[static_cast<std::size_t>(t)];
        if (tc.off_grid_count > 0) return false;
        others += tc.length;
        UnitRecord* units = unit_arrays[static_cast<std::size_t>(t)];
        if (!units) continue;
        teams[static_cast<std::size_t>(t)] = {tc.next.data(), units, k << 16};
        spread |= 1u << (2 * t);
        for (int i = 0; !first && i <= unit_capacity && units[i].x != level_free_marker; ++i)
            if (units[i].state <= 3 || units[i].state == 10) {
                first = &units[i];
                first_distance = std::abs(first->x - qx) + std::abs(first->y - qy);
            }
    }
    if (!first) return true;
    const int cells_max = std::min(ring_cells_max, std::max(9, others));
    // The nearest class-state unit, ties to the earliest in scan order, by
    // rings of cells around the point until no nearer or equal unit can lie
    // further out. When the first is in state 10 only a unit strictly
    // nearer than it counts.
    UnitRecord* best = nullptr;
    int best_distance = 0, best_key = 0;
    const int qcx = qx >> cell_shift, qcy = qy >> cell_shift;
    const int rings = std::max({qcx, grid_w - 1 - qcx, qcy, grid_h - 1 - qcy});
    // How far a unit may stand and still be the answer.
    const bool bound_by_first = first->state > 3 && first_distance - 1 <= within;
    int limit = std::min(first->state <= 3 ? 0x7FFFFFFF : first_distance - 1, within);
    // Every unit of ring r >= 1 lies at least (r - 1) cells, a pixel and the
    // point's least way to the side of its cell away on one axis.
    const int ox = qx & (cell_size - 1), oy = qy & (cell_size - 1);
    const int edge = 1 + std::min({ox, cell_size - 1 - ox, oy, cell_size - 1 - oy});
    // The units of an occupied cell whose nearest point lies gy rows of
    // pixels from the point's.
    auto visit = [&](int cx, int cy, int gy) __attribute__((always_inline)) {
        const int gx = cx < qcx ? qx - (cx * cell_size + cell_size - 1) : cx > qcx ? cx * cell_size - qx : 0;
        if (gx + gy > limit) return;
        const CellHeads& h = heads[static_cast<std::size_t>(cy * grid_w + cx)];
        for (unsigned m = listed(h) & spread; m; m &= m - 1) {
            const auto t = static_cast<std::size_t>(__builtin_ctz(m) >> 1);
            const Asked& team = teams[t];
            const int rank = team.rank;
            for (std::int16_t i = h[t]; i != none; i = team.next[i]) {
                UnitRecord& u = team.units[i];
                if (u.state > 3) continue;
                const int d = std::abs(u.x - qx) + std::abs(u.y - qy);
                const int key = rank | i;
                if (d > limit || (best && d == best_distance && key > best_key)) continue;
                best = &u;
                best_distance = d;
                best_key = key;
                limit = d;
            }
        }
    };
    auto row_gap = [&](int cy) {
        return cy < qcy ? qy - (cy * cell_size + cell_size - 1) : cy > qcy ? cy * cell_size - qy : 0;
    };
    // A search bound from the start (by the caller or by the first unit)
    // goes row by row over the cells within the bound, from the point's row
    // outwards; each row over the columns within the bound less its gap.
    // (The answer does not depend on the order cells are visited in: the
    // nearest, ties to the earliest.)
    if (limit <= box_reach_max) {
        const int bx0 = std::max(0, (qx - limit) >> cell_shift), bx1 = std::min(grid_w - 1, (qx + limit) >> cell_shift);
        const int by0 = std::max(0, (qy - limit) >> cell_shift), by1 = std::min(grid_h - 1, (qy + limit) >> cell_shift);
        if ((bx1 - bx0 + 1) * (by1 - by0 + 1) <= cells_max) {
            auto row = [&](int cy, int gy) __attribute__((always_inline)) {
                const int span = limit - gy;
                const int lx0 = std::max(bx0, (qx - span) >> cell_shift), lx1 = std::min(bx1, (qx + span) >> cell_shift);
                const auto base = static_cast<std::size_t>(cy * grid_w);
                if (lx0 <= lx1)
                    for_occupied(base + static_cast<std::size_t>(lx0), base + static_cast<std::size_t>(lx1),
                                 [&](std::size_t c) { visit(static_cast<int>(c - base), cy, gy); });
            };
            row(qcy, 0);
            // Rows k away lie at least (k - 1) cells and the point's least
            // way to its cell's top or bottom away.
            const int row_edge = 1 + std::min(oy, cell_size - 1 - oy);
            for (int k = 1; (k - 1) * cell_size + row_edge <= limit; ++k) {
                if (qcy - k >= by0) {
                    const int gy = row_gap(qcy - k);
                    if (gy <= limit) row(qcy - k, gy);
                }
                if (qcy + k <= by1) {
                    const int gy = row_gap(qcy + k);
                    if (gy <= limit) row(qcy + k, gy);
                }
                if (qcy - k < by0 && qcy + k > by1) break;
            }
            return pick_result(best, first, bound_by_first, out, beyond);
        }
    }
    if (cell_occupied(static_cast<std::size_t>(qcy * grid_w + qcx))) visit(qcx, qcy, 0);
    int looked = 1;
    for (int r = 1; r <= rings; ++r) {
        if ((r - 1) * cell_size + edge > limit) break;
        if (looked > cells_max) return false;
        const int x0 = qcx - r, x1 = qcx + r, y0 = qcy - r, y1 = qcy + r;
        // The ring's columns and rows on the grid.
        const int cx0 = std::max(x0, 0), cx1 = std::min(x1, grid_w - 1);
        const int cy0 = std::max(y0 + 1, 0), cy1 = std::min(y1 - 1, grid_h - 1);
        for (const int cy : {y0, y1}) {
            if (cy < 0 || cy >= grid_h) continue;
            looked += cx1 - cx0 + 1;
            const int gy = row_gap(cy);
            if (gy > limit) continue;
            const auto row = static_cast<std::size_t>(cy * grid_w);
            for_occupied(row + static_cast<std::size_t>(cx0), row + static_cast<std::size_t>(cx1),
                         [&](std::size_t c) { visit(static_cast<int>(c - row), cy, gy); });
        }
        for (int cy = cy0; cy <= cy1; ++cy) {
            const int gy = row_gap(cy);
            if (gy > limit) continue;
            const auto row = static_cast<std::size_t>(cy * grid_w);
            if (x0 >= 0 && cell_occupied(row + static_cast<std::size_t>(x0))) visit(x0, cy, gy);
            if (x1 < grid_w && cell_occupied(row + static_cast<std::size_t>(x1))) visit(x1, cy, gy);
        }
        looked += (cy1 - cy0 + 1) * ((x0 >= 0) + (x1 < grid_w));
    }
    return pick_result(best, first, bound_by_first, out, beyond);
}

// The occupied cells of a box at most a cell wide and high (pixels,
// inclusive, so on at most two columns and two rows of cells): the box's
// first cell, and bit k set when cell(k) is occupied (bits 0 and 1 the first
// cell and the one beside it, 2 and 3 the same a row down).
struct SmallBox {
    std::size_t first = 0;
    unsigned bits = 0;
    std::size_t cell(unsigned k) const { return first + (k & 1u) + (k >> 1) * static_cast<std::size_t>(grid_w); }
};

[[gnu::always_inline]] inline SmallBox small_box(int x0, int y0, int x1, int y1) {
    if (x1 < 0 || y1 < 0) return {};
    const int cx0 = std::max(0, x0 >> cell_shift), cy0 = std::max(0, y0 >> cell_shift);
    const int cx1 = std::min(grid_w - 1, x1 >> cell_shift), cy1 = std::min(grid_h - 1, y1 >> cell_shift);
    if (cx0 > cx1 || cy0 > cy1) return {};
    const auto c = static_cast<std::size_t>(cy0 * grid_w + cx0);
    const int columns = 1 + (cx1 > cx0);
    auto bits = static_cast<unsigned>(occupied_run(c, columns));
    if (cy1 > cy0) bits |= static_cast<unsigned>(occupied_run(c + static_cast<std::size_t>(grid_w), columns)) << 2;
    return {c, bits};
}

// The same box's occupied cells in that order: how many.
[[gnu::always_inline]] inline int box_cells(int x0, int y0, int x1, int y1, std::array<std::size_t, 4>& cells) {
    const SmallBox box = small_box(x0, y0, x1, y1);
    int n = 0;
    for (unsigned k = box.bits; k; k &= k - 1) cells[static_cast<std::size_t>(n++)] = box.cell(static_cast<unsigned>(__builtin_ctz(k)));
    return n;
}

// The lowest slot of team t listed in the cells for which pass(unit) holds,
// or none_found when none below it does.
template <class F>
int lowest_slot(int t, const std::array<std::size_t, 4>& cells, int n, F&& pass, int none_found = unit_capacity) {
    const std::int16_t* next = team_cells[static_cast<std::size_t>(t)].next.data();
    const UnitRecord* units = unit_arrays[static_cast<std::size_t>(t)];
    int lowest = none_found;
    const auto head = [&](int k) { return heads[cells[static_cast<std::size_t>(k)]][static_cast<std::size_t>(t)]; };
    // Two cells' lists at a time, side by side: neither walk waits for the
    // other's loads.
    int k = 0;
    for (; k + 1 < n; k += 2) {
        std::int16_t i = head(k), j = head(k + 1);
        for (; i != none && j != none; i = next[i], j = next[j]) {
            if (pass(units[i]) && i < lowest) lowest = i;
            if (pass(units[j]) && j < lowest) lowest = j;
        }
        for (std::int16_t r = i != none ? i : j; r != none; r = next[r])
            if (pass(units[r]) && r < lowest) lowest = r;
    }
    if (k < n)
        for (std::int16_t i = head(k); i != none; i = next[i])
            if (pass(units[i]) && i < lowest) lowest = i;
    return lowest;
}

// Some team lists units off the grid (the answers that need every team on
// it ask team by team).
inline bool any_off_grid() { return off_grid_teams != 0; }

// A mask of teams (bit t) as the mask of listed() (bit 2t).
constexpr auto spread_teams = [] {
    static_assert(unit_team_count == 4);
    std::array<unsigned, 16> spread{};
    for (unsigned m = 0; m < 16; ++m)
        for (unsigned t = 0; t < 4; ++t) spread[m] |= ((m >> t) & 1u) << (2 * t);
    return spread;
}();

// The lowest key, rank(t) << 16 | slot, of the units of the teams in spread
// (bit 2t: team t) listed in the box's cells, below slot_end, for which pass(unit) holds; -1 when
// none. One walk of each cell's lists, team by team.
template <class Rank, class F>
int lowest_key(const SmallBox& box, unsigned spread, Rank&& rank, F&& pass, int slot_end) {
    int lowest = 0x7FFFFFFF;
    for (unsigned k = box.bits; k; k &= k - 1) {
        const CellHeads& h = heads[box.cell(static_cast<unsigned>(__builtin_ctz(k)))];
        for (unsigned m = listed(h) & spread; m; m &= m - 1) {
            const auto t = static_cast<std::size_t>(__builtin_ctz(m) >> 1);
            std::int16_t i = h[t];
            const std::int16_t* next = team_cells[t].next.data();
            const UnitRecord* units = unit_arrays[t];
            const int r = rank(static_cast<int>(t)) << 16;
            for (; i != none; i = next[i])
                if (pass(units[i]) && i < slot_end && (r | i) < lowest) lowest = r | i;
        }
    }
    return lowest == 0x7FFFFFFF ? -1 : lowest;
}

// The unit of the lowest slot below slot_end for which pass(unit) holds, of
// the team first in rank order (team_of(rank) for ranks 0 .. ranks - 1; -1:
// none) of those in the mask (bit t) that list one in the cells; null when
// none. A team's lists are walked only when no team before it holds one (for
// questions that often find one in the first team asked).
template <class Team, class F>
UnitRecord* first_by_rank(const std::array<std::size_t, 4>& cells, int n, unsigned teams, int ranks, Team&& team_of, F&& pass,
                          int slot_end) {
    // The teams listed in each cell (bit 2t), and those asked in any.
    std::array<unsigned, 4> present{};
    unsigned any = 0;
    for (int k = 0; k < n; ++k) any |= present[static_cast<std::size_t>(k)] = listed(heads[cells[static_cast<std::size_t>(k)]]);
    any &= spread_teams[teams & 15u];
    for (int r = 0; any && r < ranks; ++r) {
        const int team = team_of(r);
        if (team < 0 || !(any & 1u << (2 * team))) continue;
        const auto t = static_cast<std::size_t>(team);
        const unsigned bit = 1u << (2 * t);
        const std::int16_t* next = team_cells[t].next.data();
        UnitRecord* units = unit_arrays[t];
        int lowest = slot_end;
        for (int k = 0; k < n; ++k) {
            if (!(present[static_cast<std::size_t>(k)] & bit)) continue;
            for (std::int16_t i = heads[cells[static_cast<std::size_t>(k)]][t]; i != none; i = next[i])
                if (i < lowest && pass(units[i])) lowest = i;
        }
        if (lowest < slot_end) return &units[lowest];
        any &= ~bit;
    }
    return nullptr;
}

// The spread (bit 2t: team t) of the teams below n but the one given, by the
// team count (0..4) and the team left out (4 and above: none).
constexpr auto others_spread = [] {
    std::array<std::array<unsigned, 5>, 5> spread{};
    for (unsigned n = 0; n <= 4; ++n)
        for (unsigned team = 0; team <= 4; ++team)
            spread[n][team] = spread_teams[((1u << n) - 1) & ~(team < 4 ? 1u << team : 0u)];
    return spread;
}();
inline unsigned teams_spread(int n, unsigned team) {
    return others_spread[static_cast<std::size_t>(n)][team < 4 ? team : 4];
}

// A unit in the melee's reach of (ux, uy): 5..13 pixels to either side,
// less than 4 above or below, in a class state.
inline bool melee_reaches(const UnitRecord& v, int ux, int uy) {
    const int dy = v.y - uy;
    if (dy >= 4 || dy <= -4 || v.state >= 4) return false;
    const int dx = std::abs(v.x - ux);
    return dx > 4 && dx < 14;
}

bool index_melee(const UnitRecord& unit, int start, UnitRecord** out) {
    const int n = players();
    *out = nullptr;
    if (!any_off_grid()) {
        // Every team on the grid: the answer is the lowest team rank in the
        // scan's order, then the lowest slot, of the units in reach.
        const int ux = unit.x, uy = unit.y;
        const SmallBox box = small_box(ux - 13, uy - 3, ux + 13, uy + 3);
        if (!box.bits) return true;
        const int key = lowest_key(
            box, teams_spread(n, unit.team), [&](int t) { return t >= start ? t - start : t - start + n; },
            [&](const UnitRecord& v) { return melee_reaches(v, ux, uy); }, unit_capacity);
        if (key >= 0) {
            const int t = start + (key >> 16);
            *out = &unit_arrays[static_cast<std::size_t>(t >= n ? t - n : t)][key & 0xFFFF];
        }
        return true;
    }
    const int ux = unit.x, uy = unit.y;
    std::array<std::size_t, 4> cells;
    const int count = box_cells(ux - 13, uy - 3, ux + 13, uy + 3, cells);
    // The teams in the scan's order: the first with a unit in reach gives
    // its lowest slot.
    for (int k = 0; k < n; ++k) {
        const int t = (start + k) % n;
        if (t == unit.team) continue;
        if (team_cells[static_cast<std::size_t>(t)].off_grid_count > 0) return false;
        if (!count) continue;
        const int i = lowest_slot(t, cells, count, [&](const UnitRecord& v) {
            const int dy = v.y - uy;
            if (dy >= 4 || dy <= -4 || v.state >= 4) return false;
            const int dx = std::abs(v.x - ux);
            return dx > 4 && dx < 14;
        });
        if (i < unit_capacity) {
            *out = &unit_arrays[static_cast<std::size_t>(t)][i];
            return true;
        }
    }
    return true;
}

int index_in_line(const UnitRecord& unit, int near, int far, int side) {
    // (A unit off the grid may stand in the line too.)
    if (any_off_grid()) return -1;
    const int ux = unit.x, uy = unit.y;
    // The line lies in the box of the cells within far, its arm across in
    // the rows within side, its arm up and down in the columns within side.
    if (ux + far < 0 || uy + far < 0) return 0;
    const int bx0 = std::max(0, (ux - far) >> cell_shift), bx1 = std::min(grid_w - 1, (ux + far) >> cell_shift);
    const int by0 = std::max(0, (uy - far) >> cell_shift), by1 = std::min(grid_h - 1, (uy + far) >> cell_shift);
    if (bx0 > bx1) return 0;
    const int columns = bx1 - bx0 + 1;
    if (columns >= 64) return -1;
    const int across0 = (uy - side) >> cell_shift, across1 = (uy + side) >> cell_shift;
    const int up0 = std::max(bx0, (ux - side) >> cell_shift), up1 = std::min(bx1, (ux + side) >> cell_shift);
    const std::uint64_t up = up0 <= up1 ? (~std::uint64_t{0} >> (63 - (up1 - up0))) << (up0 - bx0) : 0;
    const unsigned spread = teams_spread(players(), unit.team);
    auto row = static_cast<std::size_t>(by0 * grid_w + bx0);
    for (int cy = by0; cy <= by1; ++cy, row += static_cast<std::size_t>(grid_w)) {
        std::uint64_t bits = occupied_run(row, columns);
        if (cy < across0 || cy > across1) bits &= up;
        for (; bits; bits &= bits - 1) {
            const CellHeads& h = heads[row + static_cast<std::size_t>(__builtin_ctzll(bits))];
            for (unsigned m = listed(h) & spread; m; m &= m - 1) {
                const auto t = static_cast<std::size_t>(__builtin_ctz(m) >> 1);
                const std::int16_t* next = team_cells[t].next.data();
                const UnitRecord* units = unit_arrays[t];
                for (std::int16_t i = h[t]; i != none; i = next[i])
                    if (in_line(units[i], ux, uy, near, far, side)) return 1;
            }
        }
    }
    return 0;
}

int index_shot(int px, int py, UnitRecord** out, int max) {
    const int n = players();
    if (off_grid_teams & ((1u << n) - 1)) return -1;
    // Every unit that can be hit stands in px - 14 .. px - 3, py - 14 ..
    // py - 3: keyed by team and slot, kept in order.
    const SmallBox box = small_box(px - 14, py - 14, px - 3, py - 3);
    std::array<int, 64> hits;
    const int most = std::min(max, static_cast<int>(hits.size()));
    const unsigned teams = spread_teams[(1u << n) - 1];
    int count = 0;
    for (unsigned k = box.bits; k; k &= k - 1) {
        const CellHeads& h = heads[box.cell(static_cast<unsigned>(__builtin_ctz(k)))];
        for (unsigned m = listed(h) & teams; m; m &= m - 1) {
            const auto t = static_cast<std::size_t>(__builtin_ctz(m) >> 1);
            const std::int16_t* next = team_cells[t].next.data();
            const UnitRecord* units = unit_arrays[t];
            for (std::int16_t i = h[t]; i != none; i = next[i]) {
                const UnitRecord& u = units[i];
                const int dx = u.x + 8 - px, dy = u.y + 8 - py;
                if (dx < -6 || dx >= 6 || dy < -6 || dy >= 6 || u.state == 9) continue;
                if (count >= most) return -1;
                const int key = static_cast<int>(t << 16) | i;
                int j = count++;
                for (; j > 0 && hits[static_cast<std::size_t>(j - 1)] > key; --j) hits[static_cast<std::size_t>(j)] = hits[static_cast<std::size_t>(j - 1)];
                hits[static_cast<std::size_t>(j)] = key;
            }
        }
    }
    for (int k = 0; k < count; ++k) {
        const int key = hits[static_cast<std::size_t>(k)];
        out[k] = &unit_arrays[static_cast<std::size_t>(key >> 16)][key & 0xFFFF];
    }
    return count;
}

bool index_punch(const UnitRecord& puncher, int start, UnitRecord** out) {
    const int n = players();
    *out = nullptr;
    std::array<std::size_t, 4> cells;
    const int count = box_cells(puncher.x - 13, puncher.y - 3, puncher.x + 13, puncher.y + 3, cells);
    if (!any_off_grid()) {
        // Every team on the grid: the first team (from start, the puncher's
        // own last) with a unit the blow reaches gives its lowest slot.
        if (!count) return true;
        const int own = puncher.team;
        *out = first_by_rank(
            cells, count, (1u << n) - 1, n + 1,
            [&](int r) {
                if (r == n) return own < n ? own : -1;
                const int t = start + r < n ? start + r : start + r - n;
                return t == own ? -1 : t;
            },
            [&](const UnitRecord& v) { return punch_reaches(puncher, v); }, unit_capacity);
        return true;
    }
    // The team's lowest slot the blow reaches; false when the team has units
    // off the grid.
    auto answer = [&](int t) {
        if (team_cells[static_cast<std::size_t>(t)].off_grid_count > 0) return false;
        if (!count) return true;
        const int i = lowest_slot(t, cells, count, [&](const UnitRecord& v) { return punch_reaches(puncher, v); });
        if (i < unit_capacity) *out = &unit_arrays[static_cast<std::size_t>(t)][i];
        return true;
    };
    for (int k = 0; k < n; ++k) {
        const int t = (start + k) % n;
        if (t == puncher.team) continue;
        if (!answer(t)) return false;
        if (*out) return true;
    }
    if (puncher.team < n && !answer(puncher.team)) return false;
    return true;
}

bool index_at_point(int px, int py, int team, UnitRecord** out) {
    const int n = players();
    *out = nullptr;
    // Every unit whose box holds the point stands in px - 16 .. px,
    // py - 16 .. py: at most two columns and two rows of cells.
    if (!any_off_grid()) {
        // Every team on the grid: the lowest team, then the lowest slot.
        const SmallBox box = small_box(px - 16, py - 16, px, py);
        if (!box.bits) return true;
        const unsigned teams = team == 4 ? (1u << n) - 1 : team < n ? 1u << team : 0u;
        const int key = lowest_key(
            box, spread_teams[teams], [](int t) { return t; }, [&](const UnitRecord& v) { return holds_point(v, px, py); },
            unit_capacity + 1);
        if (key >= 0) *out = &unit_arrays[static_cast<std::size_t>(key >> 16)][key & 0xFFFF];
        return true;
    }
    std::array<std::size_t, 4> cells;
    const int count = box_cells(px - 16, py - 16, px, py, cells);
    for (int t = 0; t < n; ++t) {
        if (team != 4 && team != t) continue;
        if (team_cells[static_cast<std::size_t>(t)].off_grid_count > 0) return false;
        const int lowest = lowest_slot(
            t, cells, count, [&](const UnitRecord& v) { return holds_point(v, px, py); }, unit_capacity + 1);
        if (lowest <= unit_capacity) {
            *out = &unit_arrays[static_cast<std::size_t>(t)][lowest];
            return true;
        }
    }
    return true;
}

int index_count(int team, int x0, int y0, int x1, int y1, int state) {
    const TeamCells& tc = team_cells[static_cast<std::size_t>(team)];
    if (tc.off_grid_count > 0) return -1;
    const UnitRecord* u = team < players() ? unit_arrays[static_cast<std::size_t>(team)] : nullptr;
    if (!u) return 0;
    // Every unit counted stands in min(x0, x1) - 15 .. max(x0, x1) (a span
    // over the whole of a rectangle given right to left counts too) and
    // y0 - 15 .. y1 - 15.
    int count = 0;
    if (y1 < y0) return 0;
    for_cells(std::min(x0, x1) - 15, y0 - 15, std::max(x0, x1), y1 - 15, [&](std::size_t c) {
        for (std::int16_t i = heads[c][static_cast<std::size_t>(team)]; i != none; i = tc.next[static_cast<std::size_t>(i)])
            if (span_in_rect(u[i].x, u[i].y, x0, y0, x1, y1) && (state == 4 || u[i].state == state)) ++count;
    });
    return count;
}

}  // namespace

void unit_index_pass_begin() {
    held = false;
    active = unit_index_enabled;
    unit_index_pass_active = active;
    grid_w = std::max(1, (map_width_px + cell_size - 1) >> cell_shift);
    grid_h = std::max(1, (map_height_px + cell_size - 1) >> cell_shift);
    resync = true;
    stale = true;
    unit_index_calm = false;
    appending = 0;
    unit_index_step = {};
    stepping_team = -1;
    pending.clear();
    pending_overflow = false;
}

void unit_index_pass_end() {
    held = false;
    active = false;
    unit_index_pass_active = false;
    unit_index_calm = false;
    unit_index_step = {};
    stepping_team = -1;
    pending.clear();
    pending_overflow = false;
}

void unit_index_pass_hold() {
    // The touched units to where they stand (too many: the lists are built
    // again at the next question).
    const bool keep = active;
    if (active) {
        leave_quiet();
        follow_touched();
    }
    unit_index_pass_end();
    held = keep;
}

void unit_index_pass_resume() {
    if (!held || !unit_index_enabled) {
        unit_index_pass_begin();
        return;
    }
    held = false;
    active = true;
    unit_index_pass_active = true;
    unit_index_calm = !stale;
}

void unit_index_hold_release() { held = false; }

bool unit_index_active() { return active; }

void unit_index_step_begin_active(const UnitRecord& u) {
    if (!active) return;
    UnitIndexStep& s = unit_index_step;
    if (resync && !pending_overflow) {
        // Before the pass's first question nothing is followed (every slot
        // is looked at then); the question finds the unit's slot.
        pending.clear();
        s = {&u, unit_index_xy(u), false};
        stepping_team = -1;
        return;
    }
    s = {};
    stepping_team = -1;
    // Units touched since the last step are followed now.
    follow_touched();
    pending.clear();
    s.unit = &u;
    s.xy = unit_index_xy(u);
    unit_index_calm = !stale;
    if (unit_index_calm) {
        s.quiet = true;
        return;
    }
    // Before the pass's first question the unit need not be followed (every
    // slot is looked at then); the question finds its slot.
    if (!resync && !locate(&u, stepping_team, stepping_slot)) stepping_team = -1;
}

void unit_index_step_end_moved() {
    // The lists were up to date at the step's begin and nothing but the
    // unit's own move happened since (a quiet step): only its entry moves.
    UnitIndexStep& s = unit_index_step;
    const UnitRecord& u = *s.unit;
    s = {};
    int t = 0, i = 0;
    if (!locate(&u, t, i)) return;
    TeamCells& tc = team_cells[static_cast<std::size_t>(t)];
    // (A record written after the team's last listed one joins at the next
    // question.)
    if (tc.dirty || resync || i >= tc.length) return;
    relink(tc, static_cast<std::size_t>(t), i, u);
}

void unit_index_step_end_active() {
    if (!active) return;
    if (resync && !pending_overflow) {
        // Nothing was followed in the step (see the begin).
        pending.clear();
        unit_index_step = {};
        stepping_team = -1;
        return;
    }
    leave_quiet();
    follow_touched();
    pending.clear();
    unit_index_step = {};
    stepping_team = -1;
    unit_index_calm = !stale;
}

void unit_index_touched_while_active(const UnitRecord& u) {
    if (!active || pending_overflow || &u == unit_index_step.unit) return;
    if (std::find(pending.begin(), pending.end(), &u) != pending.end()) return;
    leave_quiet();
    unit_index_calm = false;
    if (pending.size() >= pending_max) {
        pending_overflow = true;
        stale = true;
        return;
    }
    pending.push_back(&u);
}

void unit_index_slot_taken(const UnitRecord* slot) {
    if (!active) return;
    int t = 0, i = 0;
    if (!locate(slot, t, i)) return;
    // A free slot after the last is listed once its record is there; a
    // record given over to another unit makes the team's lists be built
    // again.
    TeamCells& tc = team_cells[static_cast<std::size_t>(t)];
    appending |= 1u << t;
    leave_quiet();
    // (Before the pass's first question, every slot is looked at anyway.)
    if (!resync && i != tc.length) mark_dirty(tc);
}

void unit_index_removed(const UnitRecord& u) {
    if (!active) return;
    int t = 0, i = 0;
    if (!locate(&u, t, i)) return;
    // The records after it move down one slot, and so do their entries.
    TeamCells& tc = team_cells[static_cast<std::size_t>(t)];
    leave_quiet();
    const UnitRecord*& stepping = unit_index_step.unit;
    if (resync || tc.dirty) {
        // Looked at or built at the next question.
    } else if (i < tc.length) {
        remove_slot(tc, t, i);
    } else {
        mark_dirty(tc);
    }
    // The touched records among them are followed in their new slots.
    const UnitRecord* removed = &u;
    const UnitRecord* array_end = unit_arrays[static_cast<std::size_t>(t)] + unit_capacity;
    std::erase(pending, removed);
    for (const UnitRecord*& p : pending)
        if (p > removed && p <= array_end) --p;
    if (stepping == removed) {
        stepping = nullptr;
        stepping_team = -1;
        unit_index_calm = !stale && pending.empty() && !pending_overflow;
    } else if (stepping_team == t && stepping > removed) {
        --stepping;
        --stepping_slot;
    }
}

namespace {

// The first team of a question's order, start, as a team (a start past the
// last team stands for its remainder); false for a negative one.
bool teams_from(int& start) {
    if (start < 0) return false;
    if (start >= players()) start %= players();
    return true;
}

// An answer the index gave: counted and, while checking, compared with the
// scan's, whose answer is the one used when they differ.
template <class Answer, class Scan>
Answer checked(Answer answer, Scan scan) {
    ++unit_index_answers;
    if (!unit_index_checking) return answer;
    const Answer plain = scan();
    if (plain == answer) return answer;
    ++unit_index_mismatches;
    return plain;
}

}  // namespace

bool unit_index_pick_enemy(const UnitRecord& unit, int start, UnitRecord** out) {
    if (!active || !unit_index_enabled || players() <= 0) return false;
    if (!teams_from(start)) return false;
    sync();
    bool beyond = false;
    if (!index_pick(unit, start, out, 0x7FFFFFFF, &beyond)) return false;
    *out = checked(*out, [&] { return scan_pick(unit, start); });
    return true;
}

bool unit_index_pick_enemy_within(const UnitRecord& unit, int start, int within, UnitRecord** out, bool* beyond) {
    if (!active || !unit_index_enabled || players() <= 0) return false;
    if (!teams_from(start)) return false;
    sync();
    if (!index_pick(unit, start, out, within, beyond)) return false;
    ++unit_index_answers;
    if (unit_index_checking) {
        // The scan's answer, told the same way.
        UnitRecord* plain = scan_pick(unit, start);
        const bool plain_beyond = plain && std::abs(plain->x - unit.x) + std::abs(plain->y - unit.y) > within;
        const bool same = *beyond ? !*out && plain_beyond : *out == plain;
        if (!same) {
            ++unit_index_mismatches;
            *out = plain;
            *beyond = false;
        }
    }
    return true;
}

int unit_index_count_in_rect(int team, int x0, int y0, int x1, int y1, int state) {
    if (!active || !unit_index_enabled || team < 0 || team >= players()) return -1;
    sync();
    const int count = index_count(team, x0, y0, x1, y1, state);
    if (count < 0) return -1;
    return checked(count, [&] { return scan_count(team, x0, y0, x1, y1, state); });
}

bool unit_index_punch_target(const UnitRecord& puncher, int start, UnitRecord** out) {
    if (!active || !unit_index_enabled || players() <= 0) return false;
    if (!teams_from(start)) return false;
    sync();
    if (!index_punch(puncher, start, out)) return false;
    *out = checked(*out, [&] { return scan_punch(puncher, start); });
    return true;
}

int unit_index_enemy_in_line(const UnitRecord& unit, int near, int far, int side) {
    if (!active || !unit_index_enabled || players() <= 0) return -1;
    sync();
    const int found = index_in_line(unit, near, far, side);
    if (found < 0) return -1;
    return checked(found, [&] { return scan_in_line(unit, near, far, side); });
}

bool unit_index_melee_target(const UnitRecord& unit, int start, UnitRecord** out) {
    if (!active || !unit_index_enabled || players() <= 0) return false;
    if (!teams_from(start)) return false;
    sync();
    if (!index_melee(unit, start, out)) return false;
    *out = checked(*out, [&] { return scan_melee(unit, start); });
    return true;
}

int unit_index_shot_candidates(int px, int py, UnitRecord** out, int max) {
    if (!active || !unit_index_enabled) return -1;
    sync();
    const int count = index_shot(px, py, out, max);
    if (count >= 0) ++unit_index_answers;
    if (count < 0 || !unit_index_checking) return count;
    std::array<UnitRecord*, 64> plain{};
    const int plain_count = scan_shot(px, py, plain.data(), std::min<int>(max, static_cast<int>(plain.size())));
    if (plain_count != count || !std::equal(out, out + count, plain.begin())) {
        ++unit_index_mismatches;
        if (plain_count < 0) return -1;
        std::copy(plain.begin(), plain.begin() + plain_count, out);
        return plain_count;
    }
    return count;
}

bool unit_index_unit_at_point(int px, int py, int team, UnitRecord** out) {
    if (!active || !unit_index_enabled || players() <= 0) return false;
    sync();
    if (!index_at_point(px, py, team, out)) return false;
    *out = checked(*out, [&] { return scan_at_point(px, py, team); });
    return true;
}
