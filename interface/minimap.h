// The overview map window: a small movable, resizable window over the play
// view showing the whole level at 1..5 screen pixels per map cell, drawn every
// frame from a colour atlas that holds each picture pre-scaled for the zoom.
// It only reads the world; what it changes is the local player's view and the
// window fields of the control rows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

struct Image;

// Frame piece size of the window (from the panel layout), used by the clamp.
extern std::int16_t minimap_frame_w;
extern std::int16_t minimap_frame_h;

// Screen pixels per map cell, 1..5 (0 before the level's first zoom); one
// value for every player.
extern std::uint8_t minimap_zoom;
// Size of the frame pieces and the two corner boxes: 8 at 320 x 240, 16 at
// 640 x 480.
extern std::uint8_t minimap_handle;
// Size in pixels of the map part shown, centred in the window.
extern std::int16_t minimap_shown_w;
extern std::int16_t minimap_shown_h;
// Per player: whether the window was shown when a full screen opened.
extern std::array<std::uint8_t, 4> minimap_saved;
// The marker strip (256 x 8, 32 frames of 8 x 8), the colour atlas (100 x 600)
// and the drawing surface (320 x 304); they live from level set-up to teardown.
extern Image* minimap_markers;
extern Image* minimap_atlas;
extern Image* minimap_surface;
// Moves on whenever the atlas's pixels change (load, zoom, free): the picture of
// the terrain kept between frames is drawn again after it moves. Code that
// writes atlas pixels any other way moves it too.
extern std::uint32_t minimap_atlas_serial;

// Codes of the atlas: each is a zoom x zoom block at code x zoom x zoom.
constexpr int minimap_codes = 2400;
constexpr int minimap_code_things = 1300;       // + thing frame
constexpr int minimap_code_team0 = 1800;        // + frame + 20 x facing
constexpr int minimap_code_teams = 2020;        // teams 1..3
constexpr int minimap_code_objects = 2240;      // quarters of the special objects
constexpr int minimap_code_fill = 340;          // its first pixel fills the empty window area
constexpr int minimap_building_first = 360;     // building tiles: skipped by the terrain pass
constexpr int minimap_building_last = 939;
constexpr int minimap_surface_w = 320, minimap_surface_h = 304;
constexpr int minimap_atlas_w = 100, minimap_atlas_h = 600;
constexpr std::uint32_t minimap_marker_bytes = 256 * 8;
// Bytes of the atlas file of a zoom 1..5.
constexpr std::uint32_t minimap_atlas_bytes(int zoom) {
    return static_cast<std::uint32_t>(minimap_codes * zoom * zoom);
}

// Level set-up: the marker strip of the level's graphics set, the atlas and the
// surface, then zoom 1. A missing or wrongly sized file is fatal, naming it.
void minimap_load();
// Level teardown: frees the three images.
void minimap_free();
// Loads the atlas of zoom z (1..5) when z is not the zoom in use.
void minimap_set_zoom(int z);
// Every atlas byte above 9 gets bit 7 (the views take it off again).
void minimap_mark_atlas(std::uint8_t* pixels, std::size_t size);

// overview_w := w clamped to 20..320, overview_h := h clamped to 20..240, on
// the current row.
void minimap_resize(int w, int h);
// Keeps the current row's window inside the free screen area.
void minimap_clamp();
// A full screen of the current row opens: the window is hidden, remembering
// whether it was shown; it closes: the window comes back as it was.
void minimap_hide_save();
void minimap_hide_restore();

// The current row's shown part: its size from the map and the window, and the
// map cell at its top-left, chosen so that the main view stays centred.
void minimap_shown_part();

#if !POG_EDITION_SOLO
// Draws the shown part of the level into the surface.
void minimap_render();
#endif
// Draws the local player's window: the level, its frame and the bands beside
// a shown part smaller than the window (the network edition; the
// single-player edition draws nothing until its picture of the level exists).
void minimap_draw();
// The current row's pointer over the window: zoom box, moving, resizing and
// holding inside to move the main view (the network edition; none in the
// single-player edition while its window is not drawn).
void minimap_input();
