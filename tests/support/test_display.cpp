/*
 * Installs a window, a palette, the display object and a screen image in the display code's
 * globals, and clears them on destruction, so two instances must not overlap.
 */
#include "support/test_display.h"

#include "host/host_window.h"
#include "platform/dd.h"
#include "platform/gfx.h"
#include "platform/pal.h"
#include "platform/win.h"

ScopedDisplay::ScopedDisplay(HostWindow* window) {
    own_window_ = window == nullptr;
    win_main_window = window ? window : host_window_create("display", host_window_default_proc, 0, 0, 480, 50);
    pal_save_system_palette();
    pal_current = palette.data();
    dd_display_mode = 2;
    // The host's screen as that mode leaves it, whatever a test before set.
    host_window_set_screen_size(640, 480);
    dd_display_left = 1;
    dd_object_create();
    gfx_screen = gfx_image_create(640, 480, 8, nullptr);
    // Keeps the image's own pixel pointer apart from gfx_screen.
    gfx_screen_own_pixels = gfx_screen->pixels;
    gfx_blit = {};
    gfx_blit.destination = gfx_screen;
}

ScopedDisplay::~ScopedDisplay() {
    dd_object_release();
    // A window passed in belongs to the caller and is not destroyed here.
    if (own_window_) host_window_destroy(win_main_window);
    win_main_window = nullptr;
    gfx_blit = {};
    gfx_screen = nullptr;
    gfx_screen_own_pixels = nullptr;
    pal_current = nullptr;
    dd_display_mode = 2;
}
