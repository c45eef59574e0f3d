// The timed challenge's end-of-time state read by the session's frame checks.
#pragma once

#include <cstdint>

extern std::uint8_t score_time_up;           // 1 once the clock has run out
extern std::uint8_t score_end_frames;        // frames left to the level's end after that
extern std::uint8_t score_briefing_pending;  // 1 while the briefing holds the level
// Mode 4: blocks still to open before one reveals the portal (0 otherwise).
extern std::uint8_t score_block_countdown;

// The set-up of a timed challenge level, and its screens (briefing, summary)
// drawn every frame.
void score_challenge_setup();
void game_challenge_screens();
