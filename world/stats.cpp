/*
 * Keeps each player's counts and four running values, and limits those values whenever they grow.
 * A tick's income comes from the tallies; each value is then zeroed if negative or if its player
 * is absent, and otherwise cut to a cap. The caps of energy and value_c scale with the player's
 * buildings, and the clamped energy decides which panel tools open. The tallies and the damaged
 * and occupied rows are only read here, so they must be current before stats_add_tick runs. The
 * public clamps check the player index, while the cap functions use it unchecked.
 */
#include "world/stats.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "interface/panel.h"
#include "interface/panel_counters.h"
#include "world/level.h"

std::array<PlayerStats, stats_players> player_stats{};
std::array<std::int32_t, stats_players> stats_energy{};
std::array<std::int32_t, stats_players> stats_value_b{};
std::array<std::int32_t, stats_players> stats_value_c{};
std::array<std::int32_t, stats_players> stats_value_d{};
// clamp_energy sets entries to 1 and never clears them, so a tool stays open when energy falls
// again.
std::array<std::array<std::uint8_t, stats_tool_count>, stats_players> panel_tool_available{};
std::array<std::array<std::uint16_t, stats_classes>, stats_players> stats_class_units{};
std::array<std::array<std::int32_t, stats_classes>, stats_players> stats_class_strike{};
std::array<std::int16_t, stats_players> stats_soldier_supply{};
std::array<std::int16_t, stats_players> stats_finale_walkers{};
std::array<std::int32_t, stats_players> stats_panel_last{};
std::array<std::uint16_t, stats_players> stats_buildings_holding{};

namespace {

bool player_valid(int player) { return player >= 0 && player < stats_players; }

// Absent players hold nothing, and no value is negative.
bool clamp_common(int player, std::int32_t& value) {
    // The presence table is indexed unchecked, so the player must already be valid. False tells
    // the caller that the value is now 0 and needs no cap.
    if (!level_player_present[static_cast<std::size_t>(player)] || value < 0) {
        value = 0;
        return false;
    }
    return true;
}

void clamp_to(std::int32_t& value, std::uint32_t cap) {
    // Both sides are widened to 64 bits, so a cap above the signed 32-bit range does not turn
    // negative. The narrowing back is exact, because it happens only when the cap is below value.
    if (static_cast<std::int64_t>(value) > static_cast<std::int64_t>(cap)) value = static_cast<std::int32_t>(cap);
}

// cap x n / full, with n limited to 1..full; a full count of 0 means the cap
// is not scaled at all.
std::uint32_t scaled_cap(std::uint32_t cap, std::int32_t n, std::uint16_t full) {
    if (full == 0) return cap;
    // The lower limit of 1 leaves a player without counted buildings one share: with cap 1000 and
    // full 10, n = 3 gives 300, while n = 0 or a negative n gives 100. The product is formed in 64
    // bits so that a large cap cannot overflow.
    n = std::max(std::min(n, static_cast<std::int32_t>(full)), 1);
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(cap) * static_cast<std::uint32_t>(n) / full);
}

// The vector loop loads 64 bytes whatever the tool count, so the settings must reach that far past
// the first threshold.
static_assert(stats_tool_count <= 16 && lsd::tool_thresholds + 4 * 16 <= level_settings_size,
              "the tools' thresholds are read as four runs of four within the settings");

// The tools whose energy threshold energy reaches, a bit per tool.
unsigned tools_reached(std::uint32_t energy) {
#if defined(__SSE2__)
    // Four thresholds at a time, compared unsigned (both sides biased by the
    // sign bit): a lane is clear where the threshold lies above energy.
    const std::uint8_t* thresholds = level_settings.bytes.data() + lsd::tool_thresholds;
    // SSE2 compares 32-bit lanes only as signed. Flipping the top bit on both sides gives the
    // unsigned order, with 0xffffffff still the largest.
    const __m128i bias = _mm_set1_epi32(std::numeric_limits<std::int32_t>::min());
    const __m128i e = _mm_xor_si128(_mm_set1_epi32(static_cast<std::int32_t>(energy)), bias);
    unsigned above = 0;
    for (int k = 0; k < 4; ++k) {
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(thresholds + 16 * k));
        // Round k fills bits 4k to 4k + 3, so tool 6 is lane 2 of round 1.
        above |= static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(_mm_xor_si128(t, bias), e))))
                 << (4 * k);
    }
    // Inverting turns "above" into "reached", and a threshold equal to energy counts as reached.
    // The mask drops the three lanes past the last tool.
    return ~above & ((1u << stats_tool_count) - 1);
#else
    unsigned bits = 0;
    for (int t = 0; t < stats_tool_count; ++t)
        if (energy >= level_settings.tool_threshold(t)) bits |= 1u << t;
    return bits;
#endif
}

// The tools already open, a bit per tool.
unsigned tools_open(const std::array<std::uint8_t, stats_tool_count>& open) {
#if defined(__SSE2__)
    // A row has 13 bytes but the load takes 16, so it goes through a zeroed buffer instead of
    // reading beyond its end.
    std::uint8_t row[16] = {};
    std::memcpy(row, open.data(), open.size());
    const __m128i closed = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row)), _mm_setzero_si128());
    return ~static_cast<unsigned>(_mm_movemask_epi8(closed)) & ((1u << stats_tool_count) - 1);
#else
    unsigned bits = 0;
    for (std::size_t t = 0; t < open.size(); ++t) bits |= (open[t] != 0 ? 1u : 0u) << t;
    return bits;
#endif
}

}  // namespace

void stats_reset() {
    for (int p = 0; p < level_player_count && p < stats_players; ++p) {
        PlayerStats& s = player_stats[static_cast<std::size_t>(p)];
        // Both cap functions read these rows, so they are carried over the wipe; zeroed, they
        // would shift the caps until the next count.
        const auto damaged = s.damaged_buildings;
        const auto occupied = s.occupied;
        s = PlayerStats{};
        s.damaged_buildings = damaged;
        s.occupied = occupied;
        if (!level_start_blocks) continue;
        const LevelStartBlock& block = level_start_blocks[p];
        for (int i = 0; i < block.count && block.rows; ++i) {
            // The mask keeps the class inside the four counters.
            const int k = unit_class_of(block.rows[i]) & 3;
            ++s.start_units_by_class[static_cast<std::size_t>(k)];
            ++s.start_units;
        }
    }
}

// An absent team as causer drops the event entirely, and this is tested before the causer is
// folded. Otherwise an out-of-range class or player counts as 0 and an out-of-range causer as 4,
// so one event always raises the three loss counters together.
void stats_count_event(int unit_class, int player, int causer) {
    if (causer >= 0 && causer < stats_players && !level_player_present[static_cast<std::size_t>(causer)]) return;
    if (unit_class < 0 || unit_class >= stats_classes) unit_class = 0;
    if (player < 0 || player >= stats_players) player = 0;
    if (causer < 0 || causer > 4) causer = 4;
    PlayerStats& s = player_stats[static_cast<std::size_t>(player)];
    ++s.losses[static_cast<std::size_t>(unit_class)][static_cast<std::size_t>(causer)];
    ++s.losses_by_causer[static_cast<std::size_t>(causer)];
    ++s.total_losses;
}

void stats_add_building_level(int player, int type, int delta) {
    if (!player_valid(player) || type < 0 || type >= stats_building_types) return;
    PlayerStats& s = player_stats[static_cast<std::size_t>(player)];
    auto& n = s.buildings[static_cast<std::size_t>(type)];
    n = static_cast<std::int16_t>(n + delta);
    // One call counts as one lost building, whatever the size of the negative delta.
    if (delta < 0) ++s.buildings_lost;
}

std::uint32_t stats_energy_cap(int player) {
    const PlayerStats& s = player_stats[static_cast<std::size_t>(player)];
    // The sum is signed because lost or damaged buildings can take it below zero; scaled_cap then
    // raises it to 1.
    std::int32_t n = 0;
    for (int t = 0; t < stats_building_types; ++t)
        n += s.buildings[static_cast<std::size_t>(t)] - s.damaged_buildings[static_cast<std::size_t>(t)];
    return scaled_cap(level_settings.energy_cap(), n, level_settings.energy_buildings());
}

std::uint32_t stats_value_c_cap(int player) {
    const PlayerStats& s = player_stats[static_cast<std::size_t>(player)];
    // Only building types 3 and 4 occupied by class 2 count here, less the damaged ones of both
    // types.
    const std::int32_t n = s.occupied[3][2] + s.occupied[4][2] - s.damaged_buildings[3] - s.damaged_buildings[4];
    return scaled_cap(level_settings.value_c_cap(), n, level_settings.soldier_buildings());
}

namespace {

// The clamps below on a valid player.
[[gnu::always_inline]] inline void clamp_energy(int player) {
    const auto p = static_cast<std::size_t>(player);
    std::int32_t& energy = stats_energy[p];
    // Energy is clamped before the thresholds are tested, so income above the cap cannot open a
    // tool.
    if (clamp_common(player, energy)) clamp_to(energy, stats_energy_cap(player));
    auto& open = panel_tool_available[p];
    // Only tools reached but still closed remain, so a redraw is requested just when one opens.
    // Each round handles the lowest set bit and clears it: 0110 opens tool 1, then the remaining
    // 0100 opens tool 2.
    for (unsigned bits = tools_reached(static_cast<std::uint32_t>(energy)) & ~tools_open(open); bits != 0; bits &= bits - 1) {
        open[static_cast<std::size_t>(std::countr_zero(bits))] = 1;
        panel_redraw_tools = 4;
    }
}

[[gnu::always_inline]] inline void clamp_value_b(int player) {
    std::int32_t& v = stats_value_b[static_cast<std::size_t>(player)];
    if (clamp_common(player, v)) clamp_to(v, level_settings.value_b_cap());
}

[[gnu::always_inline]] inline void clamp_value_c(int player) {
    std::int32_t& v = stats_value_c[static_cast<std::size_t>(player)];
    if (!clamp_common(player, v)) return;
    clamp_to(v, level_settings.value_c_cap());
    // This cap follows the player's buildings, so losing some can lower a value that is already
    // stored.
    clamp_to(v, stats_value_c_cap(player));
}

[[gnu::always_inline]] inline void clamp_value_d(int player) {
    std::int32_t& v = stats_value_d[static_cast<std::size_t>(player)];
    if (clamp_common(player, v)) clamp_to(v, level_settings.value_d_cap());
}

}  // namespace

void stats_clamp_energy(int player) {
    if (player_valid(player)) clamp_energy(player);
}
void stats_clamp_value_b(int player) {
    if (player_valid(player)) clamp_value_b(player);
}
void stats_clamp_value_c(int player) {
    if (player_valid(player)) clamp_value_c(player);
}
void stats_clamp_value_d(int player) {
    if (player_valid(player)) clamp_value_d(player);
}

void stats_add_tick(int player) {
    if (!player_valid(player)) return;
    const auto p = static_cast<std::size_t>(player);
    // Each unit of class 0 brings 2 energy, so 5 units add 10. Each value is clamped right after
    // its own addition, which also brings a negative result back to 0.
    stats_energy[p] += 2 * stats_class_units[p][0];
    clamp_energy(player);
    stats_value_b[p] += stats_class_units[p][1] + stats_class_strike[p][1];
    clamp_value_b(player);
    stats_value_c[p] += stats_soldier_supply[p];
    clamp_value_c(player);
    stats_value_d[p] += stats_class_strike[p][3];
    clamp_value_d(player);
}
