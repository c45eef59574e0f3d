// Data location and data files: where the data disc is, reading data files
// whole, writing the files the game makes.
#pragma once

#include <cstdint>

constexpr int data_folder_capacity = 259;  // 258 characters and the terminator

// data root + "\PGLS\": every data file not named below.
extern char data_main_folder[data_folder_capacity];
// data root + "\LVL\": level description, level settings and map files.
extern char data_level_folder[data_folder_capacity];
// ".\": the files the game writes.
extern char data_save_folder[data_folder_capacity];
// Full path of the data file last opened or written; other code reuses it as
// scratch for paths of its own.
extern char data_path[data_folder_capacity];

// The longest name a data file may have, without ".PGL".
constexpr int data_name_max = 11;

// Reads the data root from "pogglets.pgl" in the current folder, builds the
// folders, and waits (Retry/Cancel) until the marker file "invdet.pgl" is found
// in the main folder; Cancel ends the process with exit code 1.
void data_locate();

// True for a name of 1 to 11 letters, digits and underscores: the only names a
// data file may have (they come from data, so they must not reach a path
// otherwise).
bool data_name_valid(const char* name);
// The folder a data file is read from, chosen by the start of its name.
const char* data_folder_for(const char* name);
// Builds folder + name + ".PGL" in data_path; a name that is not plain is fatal.
const char* data_build_path(const char* folder, const char* name);
// True when the data file exists.
bool data_file_exists(const char* name);

// Reads a data file into a new pool block of its size (bytes 0) or of the given
// size (at most that many bytes are read; the rest of the block stays zero).
// *size receives the bytes read. A missing file is fatal, naming its path.
std::uint8_t* data_load_file(const char* name, std::uint32_t* size, std::uint32_t bytes);
// Reads a whole data file into the caller's buffer of capacity bytes; *size
// receives the bytes read. A missing file, or one larger than the buffer, is
// fatal.
void data_load_file_into(const char* name, std::uint32_t* size, void* buffer, std::uint32_t capacity);
// Creates or replaces name + ".PGL" in the save folder. Returns size.
std::uint32_t data_write_file(const char* name, const void* data, std::uint32_t size);

// The level objectives text, stored byte-inverted (the level set-up restores
// it), and its size; loaded at every level set-up, freed at its teardown.
extern std::uint8_t* data_briefing_text;
extern std::uint32_t data_briefing_size;
// Loads "LEV1WIBL" whole into data_briefing_text.
void data_load_briefing_text();

// Loading screen state.
struct DataLoadingScreen {
    std::uint8_t active;
    std::uint8_t animating;
    std::int16_t chunk_counter;
    std::int16_t trigger;
    std::int16_t frame;
};
extern DataLoadingScreen data_loading;

// The progress callback of the data-file reads, called after every chunk.
void data_loading_progress();

struct Image;

// Session resources of the loading screen (loaded by the session set-up): the
// 320 x 256 picture "LOAD" and the 768-byte palette "LOADPAL".
extern Image* data_loading_image;
extern std::uint8_t* data_loading_palette;

// Where the loading picture's pieces lie in it and on the 640 x 480 screen.
constexpr int data_loading_picture_size = 128;
constexpr int data_loading_picture_x = 256, data_loading_picture_y = 176;
constexpr int data_loading_frame_w = 96, data_loading_frame_h = 64;
constexpr int data_loading_frame_x = 272, data_loading_frame_y = 192;
constexpr int data_loading_icon_src_y = 192, data_loading_icon_size = 64;
constexpr int data_loading_icon_x = 512, data_loading_icon_y = 416;
// Source corners of animation frames 1..11 in the loading picture (frame 0 is
// not shown): forward to frame 7 and back.
constexpr std::int16_t data_loading_frames[12][2] = {{0, 0},    {128, 0},  {224, 0},   {128, 64},
                                                     {224, 64}, {0, 128},  {96, 128},  {192, 128},
                                                     {224, 64}, {128, 64}, {224, 0},   {128, 0}};

// Shows the loading screen (both buffers black, the loading palette, the
// picture and the corner icon) and lets the progress callback animate it.
void data_loading_screen_begin();
// Clears both buffers to black and stops the animation.
void data_loading_screen_end();
// Draws the corner icon of the loading picture at its place.
void gfx_blit_icon64();
// Presents, clears both buffers to colour 0, and makes the loading palette the
// current one.
void gfx_clear_and_set_palette();

// Loads the graphics set and layout tables of a display mode (1 or 2). The
// images it fills are made by the level set-up; until they exist it only
// records the mode the set is for.
extern std::uint8_t data_screen_graphics_mode;
void data_load_screen_graphics(int mode);
