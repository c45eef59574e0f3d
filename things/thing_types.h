// The flags of the 91 thing types.
#pragma once

#include <array>
#include <cstdint>

constexpr std::uint8_t thing_flag_area_hit = 0x01;   // hit by the map's rectangle tests
constexpr std::uint8_t thing_flag_reusable = 0x08;   // may be overwritten when the pool is full

namespace thing_types_detail {
constexpr std::array<std::uint8_t, 91> make_flags() {
    std::array<std::uint8_t, 91> f{};
    for (int t : {22, 24, 25, 26, 27, 28, 29, 45, 50, 53, 65, 66, 67, 68, 73, 74, 75, 77, 78, 79, 80, 86, 88})
        f[static_cast<std::size_t>(t)] |= thing_flag_area_hit;
    for (int t : {63, 70, 71}) f[static_cast<std::size_t>(t)] |= thing_flag_reusable;
    return f;
}
}  // namespace thing_types_detail

constexpr std::array<std::uint8_t, 91> thing_type_flags = thing_types_detail::make_flags();

// The update handler of each type; every handler works on thing_current.
using ThingHandler = void (*)();
extern const std::array<ThingHandler, 91> thing_type_handlers;

// Handlers of types 0..56.
void thing_handle_shot();           // 0
void thing_handle_list();           // frame list of its type, then freed or remains
void thing_handle_list_moving();    // 3, 14, 17
void thing_handle_blast();          // 10..13
void thing_handle_thrown_piece();   // 18..21
void thing_handle_float_bonus();    // 22
void thing_handle_walker();         // 24..29
void thing_handle_one_step();       // 30, 71
void thing_handle_remains();        // 33, 70
void thing_handle_machine_bomb();   // 34
void thing_handle_chain_blast();    // 35..38
void thing_handle_held();           // 39, 47, 49, 54, 61, 87, 89
void thing_handle_outward();        // 40..44
void thing_handle_mine();           // 45
void thing_handle_mine_half();      // 46
void thing_handle_walker_end();     // 48
void thing_handle_falling();        // 51, 52
void thing_handle_hop_bonus();      // 53
void thing_handle_crater_glow();    // 55
// Handlers of types 57..90.
void thing_handle_team_marker();    // 57, 58
void thing_handle_lure_object();    // 60
void thing_handle_thrown_bomb();    // 62
void thing_handle_nothing();        // 64, 82
void thing_handle_spreader();       // 65..68
void thing_handle_held_spreader();  // 69
void thing_handle_moving_anim();    // 72
void thing_handle_critter();        // 73..80
void thing_handle_event_bomb();     // 81
void thing_handle_piece();          // 83
void thing_handle_held_piece();     // 84
void thing_handle_traveller();      // 85
void thing_handle_ambient();        // 86
void thing_handle_leaper();         // 88
void thing_handle_assembly();       // 90
