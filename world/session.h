// Session flow: the session's resources, the main loop of front end and
// levels, the start and end of a level and one frame.
#pragma once

#include <array>
#include <cstdint>

#include "platform/font.h"

extern std::uint8_t game_running;          // 1 while the level runs (not paused, no briefing)
extern std::uint8_t game_input_enabled;
extern std::uint8_t view_scroll_enabled;
extern std::uint8_t session_in_level;
extern std::uint32_t game_frame_counter;   // running frames; stamped into orders
extern std::uint32_t game_frame_total;     // every frame of the level
extern std::uint16_t level_time_left;      // seconds left in a timed challenge
extern std::uint8_t level_timed_mode;
extern std::uint32_t session_clock_second; // last wall-clock second seen; kept from level to level
extern std::uint8_t session_end_pending;
extern std::int16_t session_end_delay;
extern std::uint8_t level_active_players;
extern std::uint8_t session_local_survived;
extern std::array<std::uint8_t, 4> session_player_results;
extern std::uint8_t session_frontend_request;
extern std::uint8_t front_level_outcome;
// A level to start without the level map, -1 for none.
extern std::int16_t session_level_request;
// Per team: the slot of its lure thing and of its marker thing.
extern std::array<std::int32_t, 4> level_team_lure_things;
extern std::array<std::int32_t, 4> level_team_marker_things;

// Frames from the second-to-last team's leaving to the level's end.
constexpr std::int16_t session_end_frames = 100;

int session_run();
void session_load_resources();
void session_free_resources();
void session_main_loop();
void level_start();
// The two halves of level_start: everything up to the start-of-level
// synchronisation, then the synchronisation with the key drawn after it.
void level_start_prepare();
void level_start_sync();
void level_end();
void game_frame_step();

// The checks after each frame of a running level, in order: the timed
// challenge's cut to five seconds, the end countdown, the challenge clock, the
// teams in play and the end delay. Returns 1 when the level ends with this
// frame.
int session_frame_checks();
// The level's part of level_start that sets up the world once the level's
// files are loaded: the flags, the four control rows, the carried-in units and
// inventions, the teams' energy clamp and lures, the counters.
void level_start_world();

// The session's fonts: the small font ("NEWTINY", glyph table "ADVFSIZE", line
// height 10) and the main font (640 x 160 image filled per screen size, glyph
// table "FSIZE640" or "FSIZE320", line height 40 or 20).
extern Font session_font_small;
extern Font session_font_main;
