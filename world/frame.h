// Frame update: the work of one frame of a running level except presentation,
// the screen shake, the depth order of the draw list, the play-field clip, the
// elimination of teams without units and the typed-key commands.
#pragma once

#include <cstdint>

#include "interface/panel.h"
#include "platform/cfg.h"
#include "platform/drawlist.h"

// Draw-list order: by lower edge plus absolute depth, then x, then tie-break;
// negative when a is drawn first.
int game_drawlist_compare(const DrawEntry& a, const DrawEntry& b);
// The same for the runtime library's sort.
int game_drawlist_compare_qsort(const void* a, const void* b);

// What the play-field clip is made from.
struct ViewClipSettings {
    std::uint8_t display_mode;   // 1 = 320 x 240, 2 = 640 x 480
    std::uint8_t view_double;
    std::uint8_t alt_mode;       // the finale ignores the panel
    std::uint8_t panel_side;     // 0 top, 1 right, 2 bottom, 3 left
    ViewInset inset;
    std::int16_t view_width;
    std::int16_t view_height;
    PanelDock dock;              // the dock rectangle of panel_side
};
// The play-field clip window and the visible tile counts.
struct ViewClip {
    std::int16_t left, top, right, bottom;
    std::int16_t cols, rows;
};
ViewClip game_view_clip_rect(const ViewClipSettings& s);

// Screen shake: the views move down by the frame's amplitude on odd frames
// while it runs.
extern std::uint8_t game_shake_active;
extern std::uint16_t game_shake_left;
extern std::uint16_t game_shake_length;
extern std::uint8_t game_shake_strength;
extern std::uint8_t game_shake_channel;
extern std::uint8_t game_shake_amplitude;

// One frame of a running level, without its presentation.
void game_frame();
void game_frame_begin();
void game_copy_view_origin();
void game_shake_begin();
void game_shake_end();
// The play-field clip into the blit parameters and the visible tile counts.
void game_view_clip();
void game_draw_cursor();
void game_draw_cell_marker();
void game_player_screens();
// Over the whole screen, centred in the view area: the quit prompt's question
// while it is open, the pause line while the game is paused.
void game_draw_prompts();
// Shows the finished frame.
void game_present();
void game_draw_teams();
void game_team_eliminate(int player);

// This machine's quit prompt is up; a pause or another player's quit prompt
// holds the game.
extern std::uint8_t game_quit_prompt_open;
extern std::uint8_t game_paused_shown;
// The typed key of the frame (0 when none).
extern std::uint16_t game_frame_key;
// Numbers the screen dumps "DATA%d.RAW" and "PAL%d.RAW".
extern std::uint8_t game_dump_counter;
// The network edition's debug keys: only the ones that change nothing of the
// shared world (the single-player edition uses game_debug_mode).
extern std::uint8_t game_debug_local;

// The profile name that unlocks the debug keys: the setting
// POGGLETS_DEBUG_PROFILE, else the built-in name.
const char* game_debug_profile();
// The typed-key commands of the frame.
void game_keyboard();
// A new unit of the local team at the pointer's map position (debug key).
void game_debug_units();
// Writes the screen's rows and the current palette to the next dump files.
void game_screen_dump();
