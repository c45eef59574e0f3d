/*
 * Builds the table that turns a thing's type into the function run for it on a tick.
 * thing_update_all and thing_dispatch check the type against the table's size, then call the
 * entry, which finds its record in thing_current.
 */
#include "things/thing_types.h"

namespace {

constexpr std::array<ThingHandler, 91> make_handlers() {
    std::array<ThingHandler, 91> h{};
    // Must come first: later lines replace this default, and callers do not test for a null entry.
    // Type 63, for example, has no line below and keeps thing_handle_list.
    for (auto& f : h) f = thing_handle_list;
    h[0] = thing_handle_shot;
    for (int t : {3, 14, 17, 72}) h[static_cast<std::size_t>(t)] = thing_handle_list_moving;
    for (int t = 10; t <= 13; ++t) h[static_cast<std::size_t>(t)] = thing_handle_blast;
    for (int t = 18; t <= 21; ++t) h[static_cast<std::size_t>(t)] = thing_handle_thrown_piece;
    h[22] = thing_handle_float_bonus;
    for (int t = 24; t <= 29; ++t) h[static_cast<std::size_t>(t)] = thing_handle_walker;
    h[30] = thing_handle_one_step;
    // thing_update_all does the usual tick of types 33, 70, 83 and 86 itself and calls their
    // handlers for the rest, so a rule changed in one place must be changed in the other.
    h[33] = thing_handle_remains;
    h[34] = thing_handle_machine_bomb;
    for (int t = 35; t <= 38; ++t) h[static_cast<std::size_t>(t)] = thing_handle_chain_blast;
    for (int t : {39, 47, 49, 54, 61, 87, 89}) h[static_cast<std::size_t>(t)] = thing_handle_held;
    for (int t = 40; t <= 44; ++t) h[static_cast<std::size_t>(t)] = thing_handle_outward;
    h[45] = thing_handle_mine;
    h[46] = thing_handle_mine_half;
    h[48] = thing_handle_walker_end;
    h[51] = h[52] = thing_handle_falling;
    h[53] = thing_handle_hop_bonus;
    h[55] = thing_handle_crater_glow;
    h[57] = h[58] = thing_handle_team_marker;
    h[60] = thing_handle_lure_object;
    h[62] = thing_handle_thrown_bomb;
    h[64] = h[82] = thing_handle_nothing;
    for (int t = 65; t <= 68; ++t) h[static_cast<std::size_t>(t)] = thing_handle_spreader;
    h[69] = thing_handle_held_spreader;
    h[70] = thing_handle_remains;
    h[71] = thing_handle_one_step;
    for (int t = 73; t <= 80; ++t) h[static_cast<std::size_t>(t)] = thing_handle_critter;
    h[81] = thing_handle_event_bomb;
    h[83] = thing_handle_piece;
    h[84] = thing_handle_held_piece;
    h[85] = thing_handle_traveller;
    h[86] = thing_handle_ambient;
    h[88] = thing_handle_leaper;
    h[90] = thing_handle_assembly;
    return h;
}

}  // namespace

const std::array<ThingHandler, 91> thing_type_handlers = make_handlers();
