// Display: the two display modes, entering and leaving the display, presenting
// frames, locking the back buffer so that the screen Image points at it, colour
// fills, the screen and play-view geometry, and the error texts of the fatal
// path.
#pragma once

#include <cstdint>

#include "host/host_display.h"
#include "platform/cfg.h"  // view_double

// The display object: 1 from dd_object_create to dd_object_release.
extern std::uint8_t dd_object;
extern HostSurface* dd_primary;  // null while the display is left
extern HostSurface* dd_back;     // mode 1: the attached back buffer; mode 2: system memory
extern HostPalette* dd_palette;
// 1 = 320 x 240 x 8 with a flip chain, 2 = 640 x 480 x 8 with a system-memory
// back buffer.
extern std::uint8_t dd_display_mode;
// 1 while the display is not entered.
extern std::uint8_t dd_display_left;

// Filled by the last lock: the back buffer's pixel address and row pitch.
struct DdSurfaceDesc {
    std::uint8_t* pixels;
    std::int32_t pitch;
    std::int32_t width;
    std::int32_t height;
};
extern DdSurfaceDesc dd_surface_desc;

extern std::int16_t dd_screen_width;
extern std::int16_t dd_screen_height;
extern std::int16_t view_width;        // play view in world pixels
extern std::int16_t view_height;
extern std::int16_t view_area_height;  // screen area for the play view and panels

// Makes the display object (fatal with the error text when that fails) and
// releases it (which gives the display back).
void dd_object_create();
void dd_object_release();

void dd_enter_display_mode(std::uint8_t restore);
void dd_leave_display_mode(std::uint8_t minimise);
void dd_present();
// Locks the back buffer and points the screen Image at it; returns the address
// (the screen Image's own pixels while the display is left).
std::uint8_t* dd_lock_surface();
void dd_unlock_surface();
// Colour-fills (left, top)..(right, bottom), right and bottom exclusive, of the
// back buffer with the blit colour.
void dd_fill_rect(std::uint16_t left, std::uint16_t top, std::uint16_t right, std::uint16_t bottom);
void dd_toggle_resolution();
// Waits for the start of the next vertical blank, then pumps messages.
void dd_wait_vblank();
void view_set_geometry();

struct DdErrorName {
    HostResult code;
    const char* name;
};
// DD_OK and the error codes with their names, ended by a row with a null name.
extern const DdErrorName dd_error_names[];
// "%s\n\n%s\n" with the context and the code's name, or "Undefined Error.\n"
// for a code not in the table. One static buffer, overwritten by the next call.
const char* dd_error_text(const char* context, HostResult code);
