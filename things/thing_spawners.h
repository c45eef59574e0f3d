// The group spawners: blasts, chains and rings, scattered and outward pieces,
// walkers, the feature pair, the mine pair and the team marker. All take
// their position from the blast position.
#pragma once

#include <cstdint>

struct Thing;

// The position, team and kind the group spawners work with.
extern std::int16_t thing_blast_x;
extern std::int16_t thing_blast_y;
extern std::uint8_t thing_blast_kind;   // 1 plain, 2 chain
extern std::uint8_t thing_blast_owner;  // team charged with what a chain does
extern std::uint8_t thing_spawn_team;
extern std::uint8_t thing_spawn_by_player;
extern std::int8_t thing_outward_altitude;
// 1 when the last group spawn found its slots.
extern std::uint8_t thing_group_spawned;

// Four blast pieces at once, or none.
void thing_burst_pieces(int delay, int chain, int count, int heading);
// A plain blast.
void thing_explode(int delay);
// A blast of chained pieces: count links, each turned 8 degrees from the last.
void thing_explode_chain(int delay, int chain, int count, int heading);
// Twelve chains of 24 links around (x, y), charged to owner.
void thing_explode_ring(int x, int y, int owner);
// The two-part effect of a map feature of type 4.
void thing_spawn_feature_pair();
// Four pieces thrown in arcs, all or none; one piece at random.
void thing_scatter_four();
void thing_scatter_four_random();
// One walker, leftward or rightward at random.
void thing_spawn_walker();
// One piece sent outward along a random heading.
void thing_spawn_outward();
// The two linked halves of a mine (types 45 and 46).
void thing_spawn_mine_pair();
// A team's marker flag (type 57) with its lure point; hidden when the
// position's x is the free marker.
void thing_spawn_team_marker();
// A mine half placed by a player gives back the lure point it made; 1 when
// one was removed.
int thing_mine_release_lure(const Thing& thing);
