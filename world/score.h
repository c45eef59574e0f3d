// The timed challenge: its set-up by game mode, the briefing and summary
// drawn every frame, the end-of-time score, and the showers of falling
// things that mode 8 (and the invention kinds 19 and 20) start.
#pragma once

#include <cstdint>

extern std::uint8_t score_time_up;           // 1 once the clock has run out
extern std::uint8_t score_end_frames;        // frames left to the level's end after that
extern std::uint8_t score_briefing_pending;  // 1 while the briefing holds the level
// Mode 4: blocks still to open before one reveals the portal (0 otherwise).
extern std::uint8_t score_block_countdown;
// The local player's score and mode 6's tallies of damaged and lost buildings.
extern std::int32_t score_value;
extern std::int16_t score_own_count;
extern std::int16_t score_other_count;
// Settings the set-up puts aside and the summary gives back.
extern std::uint8_t score_saved_speed_setting;
extern std::uint8_t score_saved_frames_per_step;
extern std::uint8_t score_saved_advisor_state;

// The set-up of a timed challenge level, and its screens (briefing, summary)
// drawn every frame.
void score_challenge_setup();
void game_challenge_screens();
// score_value (and the mode-6 tallies) for the level's game mode.
void score_for_mode();

// A shower of falling bonuses (type 51, kind 19) or rocks (type 52, kind 20)
// above the invention use point, for team.
void score_shower_bonuses(std::uint8_t team);
void score_shower_rocks(std::uint8_t team);
