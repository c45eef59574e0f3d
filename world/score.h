// The timed challenge: its set-up by game mode, the briefing and summary
// drawn every frame, the end-of-time score, and the showers of falling
// things that mode 8 (and the invention kinds 19 and 20) start.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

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

// The briefing's objective lines, joined.
constexpr std::size_t score_briefing_capacity = 312;
extern char score_briefing_text[score_briefing_capacity];

// The set-up of a timed challenge level.
void score_challenge_setup();
// Every frame of a challenge level, before the frame is presented: the
// briefing while it is pending, the summary on the last end frame.
void game_challenge_screens();
// Draws the briefing (title, objectives, time limit) over the frame and
// fades the level in; a click closes it and starts the clock.
void score_challenge_briefing();
// The game mode's objective lines in score_briefing_text, the base value
// written into the lines that show it. Returns the buffer.
const char* score_briefing_compose();
// Draws the result (title, result lines, one icon per point), presents it
// and waits for a click; then gives the saved settings back.
void score_challenge_summary();

// Where the summary's parts go on the screen (screen coordinates).
constexpr int score_icons_per_row = 18;
struct ScoreSummary {
    struct Line {
        std::int16_t text;
        int value;
        int y;
    };
    struct Icon {
        int x, y;
    };
    std::int16_t title;  // 285 for a score above 0, else 286
    int title_y;
    std::array<Line, 3> lines;
    int line_count;
    std::vector<Icon> icons;  // only those that fit above the view area's bottom
};
ScoreSummary score_summary_layout();
// score_value (and the mode-6 tallies) for the level's game mode.
void score_for_mode();

// A shower of falling bonuses (type 51, kind 19) or rocks (type 52, kind 20)
// above the invention use point, for team.
void score_shower_bonuses(std::uint8_t team);
void score_shower_rocks(std::uint8_t team);
