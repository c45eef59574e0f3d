// Front end: the state machine between levels, its resources and its
// screens (the level map, the end-of-level picture, the results table and the
// player selection).
#pragma once

#include <cstdint>

// 1 while the front-end resources are loaded.
extern std::uint8_t front_loaded;
// The state of the machine: 1 start, 2 choose a level, 3 end-of-level
// picture, 4 results table, 5 leave to play, 6 quit the program.
extern std::uint8_t front_state;

constexpr std::uint8_t front_state_start = 1;
constexpr std::uint8_t front_state_choose = 2;
constexpr std::uint8_t front_state_end_picture = 3;
constexpr std::uint8_t front_state_results = 4;
constexpr std::uint8_t front_state_play = 5;
constexpr std::uint8_t front_state_quit = 6;

// The graphics set of each of the five worlds.
constexpr int front_world_sets[5] = {1, 2, 5, 3, 4};

// Runs the front end from the state given until a level is to be played
// (state 5: the resources are freed and the machines synchronised) or the
// program ends (state 6). Entered with 0, 5 or above 6 it returns at once.
void front_run(std::uint8_t start);
// Loads the pictures, fonts, palettes, the level order and the players file,
// behind the loading screen; front_free gives them back.
void front_load();
void front_free();

// The level map (the machine that created the session chooses the level):
// ends with front_state 5 and level_number set, or 6.
void front_level_select();
// The end-of-level picture by front_level_outcome (0 the congratulation
// animation, 1 won, 2 lost); then the machines synchronise; state 2.
void front_end_of_level();
// The results table of every player; state 2 when the level was left for the
// front end, else 3.
void front_results();
// Choose, create or delete a player profile; state 2 to go on, 6 to quit.
void front_player_select();

// Steps of the screens shared by both editions' forms of the machine.
// front_load with the edition's level-order file and level pictures (one
// name per world): the loading screen, the pictures, fonts and palettes, the
// level order, the players file, the pointer; menu items 106 and 103 greyed.
void front_load_files(const char* level_order, const char* const map_pictures[5]);
// Reads the level-order file into front_level_order (exactly 125 bytes).
void front_load_level_order(const char* name);
// (Re)loads world w's strip of level pictures.
void front_load_map_picture(int world, const char* name);
// front_free's work: every front-end picture, palette and the players table.
void front_free_resources();
// The end-of-level picture by front_level_outcome and its tune, up to the
// music stopping.
void front_end_picture();
// The main font's glyph picture replaced (FRNTFONT, WINLOSFT, BACKFONT); the
// glyph table is FSIZE640 with 40-pixel lines.
void front_load_main_font(const char* picture);
// A level request from the setting POGGLETS_LEVEL (test runs), if it names one.
void front_setting_level_request();
// The level map once its progress file is read: the first playable level,
// the fades, every frame until play or quit, the fade out, the hidden names
// and the commit. Ends with front_state 5 (level_number set) or 6.
void front_level_map();
// The runtime clock (hundredths of a second) when the level map was last set
// up.
extern std::uint32_t front_map_clock;

// Shared pieces of the screens.
// Waits until no mouse button is down.
void front_wait_buttons_up();
// Clears the screen to colour 0 twice, presenting in between.
void front_clear_twice();
// The front end's blit and text geometry: the whole 640 x 480 screen, origin
// (0, 0).
void front_screen_geometry();
// 1 while exactly the left button (or any button, for any_button) is down.
bool front_button_down(bool any_button = true);
// Draws a text with the main font, masked, with its top-left corner at (x, y);
// centred in width w when w > 0.
void front_draw_text(int x, int y, const char* text, int w = 0);
int front_text_width(const char* text);
