// A headless driver of whole levels: sets up a level of the data disc and
// runs its frames through the frame step with the single-machine turn work,
// every frame a simulation step, as the game does with one player.
#pragma once

#include <cstdint>

enum class DriveEnd { frames, teams, clock, front_end };

struct DriveResult {
    std::uint32_t frames;
    DriveEnd end;
    std::uint64_t hash;
};

const char* drive_end_name(DriveEnd end);

// Points the data folders at a written disc (its root holds PGLS and LVL) and
// makes the session's pool.
void drive_open(const char* disc_root);
void drive_close();

// Starts level number level (0-based) with every team of the level in play on
// this one machine, the simulation seeded with seed. The machine's turns are
// player 0's; the control row and view it shows are shown_player's.
void drive_level_begin(int level, std::uint32_t seed, int shown_player = 0);
// Moves the local view by (dx, dy) map pixels, kept inside the map.
void drive_move_view(int dx, int dy);
// One frame; true when the level ends with it.
bool drive_frame();
// Runs up to max_frames frames and ends the level.
DriveResult drive_level_run(std::uint32_t max_frames);
void drive_level_end();
