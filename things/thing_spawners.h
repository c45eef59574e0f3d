// Spawners that place things of particular types at level start.
#pragma once

#include <cstdint>

// The position and team the group spawners work with.
extern std::int16_t thing_blast_x;
extern std::int16_t thing_blast_y;
extern std::uint8_t thing_spawn_team;
extern std::uint8_t thing_spawn_by_player;
// 1 when the last group spawn found its slots.
extern std::uint8_t thing_group_spawned;

// A team's marker flag (type 57) at the blast position, with its lure point;
// hidden when the position's x is the free marker.
void thing_spawn_team_marker();
// The two linked halves of a mine (types 45 and 46) at the blast position.
void thing_spawn_mine_pair();
// Level start: the collectible pieces and ambient objects.
void thing_spawn_ambient();
struct Thing;
// A mine half placed by a player gives back the lure point it made; 1 when
// one was removed.
int thing_mine_release_lure(const Thing& thing);
// A blast of chained pieces at the blast position.
void thing_explode_chain(int delay, int chain, int count, int heading);
