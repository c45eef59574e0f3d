/*
 * Owns the display mode, the primary and back surfaces and the palette, and keeps gfx_screen
 * pointing at memory that can be drawn on. Entering a mode creates the surfaces and leaving it
 * releases them; dd_display_left makes a repeated call of either return at once. Drawing goes to
 * the back buffer under a counted lock, and dd_present shows it, by copy in mode 2 and normally by
 * flip in mode 1. Since the buffer's memory may move, presenting and filling end with a lock that
 * refreshes gfx_screen. Switching resolution leaves, changes the mode, enters again and rescales
 * the local player's view state.
 */
#include "platform/dd.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "host/host_window.h"
#include "interface/advisor.h"
#include "interface/control.h"
#include "interface/front.h"
#include "interface/minimap.h"
#include "interface/panel.h"
#include "platform/data.h"
#include "platform/gfx.h"
#include "platform/pal.h"
#include "platform/win.h"
#include "world/level.h"
#include "world/weather.h"

std::uint8_t dd_object = 0;
HostSurface* dd_primary = nullptr;
HostSurface* dd_back = nullptr;
HostPalette* dd_palette = nullptr;
std::uint8_t dd_display_mode = 2;
// Starts as 1, so that the first dd_enter_display_mode does its work instead of returning at once.
std::uint8_t dd_display_left = 1;
DdSurfaceDesc dd_surface_desc = {};

namespace {

// The size of the back buffer last locked: it stays while the surface lives,
// and every blit locks, so it is asked of the host once per surface.
const HostSurface* sized_surface = nullptr;
int sized_width = 0, sized_height = 0;
// Locks held on the back buffer: a lock taken inside another (the tile cells
// lock once around their blits, each of which locks too) only counts.
int lock_depth = 0;

// Locks the back buffer with the host and points the screen Image at it.
std::uint8_t* lock_back_buffer() {
    std::uint8_t* pixels = nullptr;
    std::int32_t pitch = 0;
    // A lost surface is restored and tried again, and a busy one is simply tried again, so this
    // waits as long as the host reports either. Other errors end the loop with null.
    for (;;) {
        const HostResult r = host_surface_lock(dd_back, &pixels, &pitch);
        if (r == host_dd_ok) break;
        if (r == host_dderr_surfacelost) {
            host_surface_restore(dd_back);
            continue;
        }
        if (r == host_dderr_wasstilldrawing || r == host_dderr_surfacebusy) continue;
        return nullptr;  // not a surface that can ever be locked
    }
    if (sized_surface != dd_back) {
        sized_surface = dd_back;
        sized_width = host_surface_width(dd_back);
        sized_height = host_surface_height(dd_back);
    }
    dd_surface_desc = {pixels, pitch, sized_width, sized_height};
    if (gfx_screen) {
        gfx_screen->pixels = pixels;
        // The width is set to the pitch, not the visible width, because blits use it as the
        // distance from one row to the next. At 8 bits per pixel, bytes and pixels are the same
        // count.
        gfx_screen->width = static_cast<std::uint16_t>(pitch);
        // The height follows too, so that no blit can reach past the buffer.
        gfx_screen->height = static_cast<std::uint16_t>(dd_surface_desc.height);
    }
    return pixels;
}

}  // namespace
std::int16_t dd_screen_width = 640;
std::int16_t dd_screen_height = 480;
std::int16_t view_width = 320;
std::int16_t view_height = 200;
// Goes with the 640 x 480 mode; dd_toggle_resolution sets 224 for 320 x 240 and 448 on the way
// back.
std::int16_t view_area_height = 448;

// Both lookups stop at the first entry whose code matches, and the null name at the end is what
// stops them when none does, so that entry must stay last.
constexpr DdErrorName dd_error_names[] = {
    {host_dd_ok, "DD_OK"},
    {host_dderr_alreadyinitialized, "DDERR_ALREADYINITIALIZED"},
    {host_dderr_cannotattachsurface, "DDERR_CANNOTATTACHSURFACE"},
    {host_dderr_cannotdetachsurface, "DDERR_CANNOTDETACHSURFACE"},
    {host_dderr_currentlynotavail, "DDERR_CURRENTLYNOTAVAIL"},
    {host_dderr_exception, "DDERR_EXCEPTION"},
    {host_dderr_generic, "DDERR_GENERIC"},
    {host_dderr_heightalign, "DDERR_HEIGHTALIGN"},
    {host_dderr_incompatibleprimary, "DDERR_INCOMPATIBLEPRIMARY"},
    {host_dderr_invalidcaps, "DDERR_INVALIDCAPS"},
    {host_dderr_invalidcliplist, "DDERR_INVALIDCLIPLIST"},
    {host_dderr_invalidmode, "DDERR_INVALIDMODE"},
    {host_dderr_invalidobject, "DDERR_INVALIDOBJECT"},
    {host_dderr_invalidparams, "DDERR_INVALIDPARAMS"},
    {host_dderr_invalidpixelformat, "DDERR_INVALIDPIXELFORMAT"},
    {host_dderr_invalidrect, "DDERR_INVALIDRECT"},
    {host_dderr_lockedsurfaces, "DDERR_LOCKEDSURFACES"},
    {host_dderr_no3d, "DDERR_NO3D"},
    {host_dderr_noalphahw, "DDERR_NOALPHAHW"},
    {host_dderr_nocliplist, "DDERR_NOCLIPLIST"},
    {host_dderr_nocolorconvhw, "DDERR_NOCOLORCONVHW"},
    {host_dderr_nocooperativelevelset, "DDERR_NOCOOPERATIVELEVELSET"},
    {host_dderr_nocolorkey, "DDERR_NOCOLORKEY"},
    {host_dderr_nocolorkeyhw, "DDERR_NOCOLORKEYHW"},
    {host_dderr_nodirectdrawsupport, "DDERR_NODIRECTDRAWSUPPORT"},
    {host_dderr_noexclusivemode, "DDERR_NOEXCLUSIVEMODE"},
    {host_dderr_nofliphw, "DDERR_NOFLIPHW"},
    {host_dderr_nogdi, "DDERR_NOGDI"},
    {host_dderr_nomirrorhw, "DDERR_NOMIRRORHW"},
    {host_dderr_notfound, "DDERR_NOTFOUND"},
    {host_dderr_nooverlayhw, "DDERR_NOOVERLAYHW"},
    {host_dderr_norasterophw, "DDERR_NORASTEROPHW"},
    {host_dderr_norotationhw, "DDERR_NOROTATIONHW"},
    {host_dderr_nostretchhw, "DDERR_NOSTRETCHHW"},
    {host_dderr_not4bitcolor, "DDERR_NOT4BITCOLOR"},
    {host_dderr_not4bitcolorindex, "DDERR_NOT4BITCOLORINDEX"},
    {host_dderr_not8bitcolor, "DDERR_NOT8BITCOLOR"},
    {host_dderr_notexturehw, "DDERR_NOTEXTUREHW"},
    {host_dderr_novsynchw, "DDERR_NOVSYNCHW"},
    {host_dderr_nozbufferhw, "DDERR_NOZBUFFERHW"},
    {host_dderr_nozoverlayhw, "DDERR_NOZOVERLAYHW"},
    {host_dderr_outofcaps, "DDERR_OUTOFCAPS"},
    {host_dderr_outofmemory, "DDERR_OUTOFMEMORY"},
    {host_dderr_outofvideomemory, "DDERR_OUTOFVIDEOMEMORY"},
    {host_dderr_overlaycantclip, "DDERR_OVERLAYCANTCLIP"},
    {host_dderr_overlaycolorkeyonlyoneactive, "DDERR_OVERLAYCOLORKEYONLYONEACTIVE"},
    {host_dderr_palettebusy, "DDERR_PALETTEBUSY"},
    {host_dderr_colorkeynotset, "DDERR_COLORKEYNOTSET"},
    {host_dderr_surfacealreadyattached, "DDERR_SURFACEALREADYATTACHED"},
    {host_dderr_surfacealreadydependent, "DDERR_SURFACEALREADYDEPENDENT"},
    {host_dderr_surfacebusy, "DDERR_SURFACEBUSY"},
    {host_dderr_cantlocksurface, "DDERR_CANTLOCKSURFACE"},
    {host_dderr_surfaceisobscured, "DDERR_SURFACEISOBSCURED"},
    {host_dderr_surfacelost, "DDERR_SURFACELOST"},
    {host_dderr_surfacenotattached, "DDERR_SURFACENOTATTACHED"},
    {host_dderr_toobigheight, "DDERR_TOOBIGHEIGHT"},
    {host_dderr_toobigsize, "DDERR_TOOBIGSIZE"},
    {host_dderr_toobigwidth, "DDERR_TOOBIGWIDTH"},
    {host_dderr_unsupported, "DDERR_UNSUPPORTED"},
    {host_dderr_unsupportedformat, "DDERR_UNSUPPORTEDFORMAT"},
    {host_dderr_unsupportedmask, "DDERR_UNSUPPORTEDMASK"},
    {host_dderr_verticalblankinprogress, "DDERR_VERTICALBLANKINPROGRESS"},
    {host_dderr_wasstilldrawing, "DDERR_WASSTILLDRAWING"},
    {host_dderr_xalign, "DDERR_XALIGN"},
    {host_dderr_invaliddirectdrawguid, "DDERR_INVALIDDIRECTDRAWGUID"},
    {host_dderr_directdrawalreadycreated, "DDERR_DIRECTDRAWALREADYCREATED"},
    {host_dderr_nodirectdrawhw, "DDERR_NODIRECTDRAWHW"},
    {host_dderr_primarysurfacealreadyexists, "DDERR_PRIMARYSURFACEALREADYEXISTS"},
    {host_dderr_noemulation, "DDERR_NOEMULATION"},
    {host_dderr_regiontoosmall, "DDERR_REGIONTOOSMALL"},
    {host_dderr_clipperisusinghwnd, "DDERR_CLIPPERISUSINGHWND"},
    {host_dderr_noclipperattached, "DDERR_NOCLIPPERATTACHED"},
    {host_dderr_nohwnd, "DDERR_NOHWND"},
    {host_dderr_hwndsubclassed, "DDERR_HWNDSUBCLASSED"},
    {host_dderr_hwndalreadyset, "DDERR_HWNDALREADYSET"},
    {host_dderr_nopaletteattached, "DDERR_NOPALETTEATTACHED"},
    {host_dderr_nopalettehw, "DDERR_NOPALETTEHW"},
    {host_dderr_bltfastcantclip, "DDERR_BLTFASTCANTCLIP"},
    {host_dderr_noblthw, "DDERR_NOBLTHW"},
    {host_dderr_noddropshw, "DDERR_NODDROPSHW"},
    {host_dderr_overlaynotvisible, "DDERR_OVERLAYNOTVISIBLE"},
    {host_dderr_nooverlaydest, "DDERR_NOOVERLAYDEST"},
    {host_dderr_invalidposition, "DDERR_INVALIDPOSITION"},
    {host_dderr_notaoverlaysurface, "DDERR_NOTAOVERLAYSURFACE"},
    {host_dderr_exclusivemodealreadyset, "DDERR_EXCLUSIVEMODEALREADYSET"},
    {host_dderr_notflippable, "DDERR_NOTFLIPPABLE"},
    {host_dderr_cantduplicate, "DDERR_CANTDUPLICATE"},
    {host_dderr_notlocked, "DDERR_NOTLOCKED"},
    {host_dderr_cantcreatedc, "DDERR_CANTCREATEDC"},
    {host_dderr_nodc, "DDERR_NODC"},
    {host_dderr_wrongmode, "DDERR_WRONGMODE"},
    {host_dderr_implicitlycreated, "DDERR_IMPLICITLYCREATED"},
    {0, nullptr},
};

namespace {

constexpr bool name_is(HostResult code, const char* name) {
    // Only the first entry with this code is compared, which is also the one dd_error_text would
    // report.
    for (const DdErrorName* e = dd_error_names; e->name; ++e)
        if (e->code == code) return std::string_view(e->name) == name;
    return false;
}

void fatal(const char* call, HostResult code) { win_fatal_exit(dd_error_text(call, code)); }

// Dispatches every pending message; false when the quit message was read.
bool dispatch_pending() {
    HostMessage m;
    while (host_peek_message(m, true)) {
        if (m.message == host_msg_quit) return false;
        host_dispatch_message(m);
    }
    return true;
}

void fill_surface(HostSurface* s, std::uint8_t colour) {
    if (s) host_surface_fill(s, nullptr, colour);
}

// Mode 2 gets a primary and a separate back surface that is copied to it. Mode 1 gets a flipping
// primary, and its back buffer is the surface attached to it. dd_leave_display_mode depends on
// this difference when it releases them.
void create_surfaces() {
    HostResult r;
    if (dd_display_mode == 2) {
        if ((r = host_dd_create_primary(0, &dd_primary)) != host_dd_ok) fatal("IDirectDraw_CreateSurface", r);
        if ((r = host_dd_create_surface(dd_screen_width, dd_screen_height, &dd_back)) != host_dd_ok)
            fatal("IDirectDraw_CreateSurface", r);
        fill_surface(dd_back, gfx_blit.colour);
        fill_surface(dd_primary, gfx_blit.colour);
        return;
    }
    if ((r = host_dd_create_primary(1, &dd_primary)) != host_dd_ok) fatal("IDirectDraw_CreateSurface", r);
    if ((r = host_dd_get_attached(dd_primary, &dd_back)) != host_dd_ok)
        fatal("IDirectDrawSurface_GetAttachedSurface", r);
    // Clears the back buffer, flips, then clears the buffer that has come to the back, so neither
    // shows old memory.
    fill_surface(dd_back, 0);
    r = host_surface_flip(dd_primary);
    if (r == host_dderr_surfacelost) host_surface_restore(dd_primary);
    else if (r == host_dd_ok) fill_surface(dd_back, 0);
}

// Points the screen Image back at its own block, so that drawing while the
// display is left never reaches a released buffer.
void screen_own_pixels() {
    // Without its own block the Image is left as it is. The size is 640 x 480 in both modes, since
    // it describes that block and not the display.
    if (!gfx_screen || !gfx_screen_own_pixels) return;
    gfx_screen->pixels = gfx_screen_own_pixels;
    gfx_screen->width = 640;
    gfx_screen->height = 480;
}

// The mask keeps the index within 0 to 3 whatever the player number holds.
PlayerControl& local_row() { return control_table[control_local_player & 3]; }

}  // namespace

// Checked while compiling: the build stops if one of these codes no longer finds its own name, for
// instance because an earlier entry has the same value.
static_assert(name_is(host_dderr_surfacelost, "DDERR_SURFACELOST"));
static_assert(name_is(host_dderr_exclusivemodealreadyset, "DDERR_EXCLUSIVEMODEALREADYSET"));
static_assert(name_is(host_dderr_implicitlycreated, "DDERR_IMPLICITLYCREATED"));

// Only raises the flag that dd_present asks for; the surfaces come with dd_enter_display_mode.
void dd_object_create() {
    dd_object = 1;
}

void dd_object_release() {
    dd_leave_display_mode(0);
    // Needed besides the call above, which returns at once without restoring the mode when the
    // display has already been left.
    host_dd_restore_mode();
    dd_object = 0;
}

// With restore 1 the window is also maximised, activated and its cursor hidden, as when coming
// back from being minimised; dd_toggle_resolution passes 0 and leaves the window alone.
void dd_enter_display_mode(std::uint8_t restore) {
    if (dd_display_left == 0) return;
    // Set before the work, so that a nested call made while messages are dispatched below returns
    // at once.
    dd_display_left = 0;
    if (restore == 1 && win_main_window) host_window_show(win_main_window, HostShow::maximize);

    HostResult r = host_dd_set_cooperative(win_main_window,
                                           host_coop_exclusive | host_coop_fullscreen | host_coop_allow_modex);
    // Exclusive mode already being held is as good as success here.
    if (r != host_dd_ok && r != host_dderr_exclusivemodealreadyset) fatal("IDirectDraw_SetCooperativeLevel", r);

    const int want_w = dd_display_mode == 1 ? 320 : 640;
    const int want_h = dd_display_mode == 1 ? 240 : 480;
    int w = 0, h = 0, bits = 0;
    bool palettized = false;
    host_dd_get_mode(w, h, bits, palettized);
    // The mode is set only when size, depth or palette use differs, which spares a needless switch
    // of the display.
    if (w != want_w || h != want_h || bits != 8 || !palettized) {
        if ((r = host_dd_set_mode(want_w, want_h, 8)) != host_dd_ok) fatal("IDirectDraw_SetDisplayMode", r);
    }
    dd_screen_width = static_cast<std::int16_t>(want_w);
    dd_screen_height = static_cast<std::int16_t>(want_h);

    // Must follow the mode change, because a primary surface takes its size and format from the
    // current mode.
    if (!dd_primary) create_surfaces();
    if (!dd_palette) {
        if ((r = host_dd_create_palette(pal_system_saved, &dd_palette)) != host_dd_ok)
            fatal("IDirectDraw_CreatePalette", r);
        if ((r = host_surface_set_palette(dd_primary, dd_palette)) != host_dd_ok)
            fatal("IDirectDrawSurface_SetPalette", r);
        pal_upload();
    }

    if (restore == 1) {
        if (win_main_window) host_window_activate(win_main_window);
        host_cursor_show(false);
    } else if (gfx_blit.destination) {
        // Done only for the side effect: locking gives gfx_screen the address, pitch and height of
        // the new back buffer.
        dd_lock_surface();
        dd_unlock_surface();
    }

    // When the quit message has been read, the last palette upload is skipped.
    if (!dispatch_pending()) return;
    if (pal_current) pal_upload();
}

void dd_leave_display_mode(std::uint8_t minimise) {
    if (dd_display_left == 1) return;
    dd_display_left = 1;
    if (minimise == 1) {
        if (!dispatch_pending()) return;
        if (win_main_window) host_window_show(win_main_window, HostShow::minimize);
        host_dd_restore_mode();
        host_dd_flip_to_gdi();
    }
    screen_own_pixels();
    if (dd_primary) host_surface_release(dd_primary);
    // In mode 1 the back buffer belongs to the primary's flipping chain and goes with it, so only
    // mode 2 releases it separately. dd_display_mode must therefore still be the mode the surfaces
    // were made for.
    if (dd_display_mode == 2 && dd_back) host_surface_release(dd_back);
    if (dd_palette) host_palette_release(dd_palette);
    // Null pointers make dd_present, dd_fill_rect and dd_unlock_surface do nothing, and make
    // dd_lock_surface fall back to the Image's own pixels, until the display is entered again.
    dd_primary = nullptr;
    dd_back = nullptr;
    dd_palette = nullptr;
    dd_surface_desc = {};
    // A later surface may be given the same address, and comparing pointers alone would then keep
    // the old size.
    sized_surface = nullptr;
    lock_depth = 0;
    if (minimise == 0) {
        host_dd_restore_mode();
        host_dd_flip_to_gdi();
    } else {
        host_cursor_show(true);
    }
}

void dd_present() {
    if (!dd_object || !dd_primary || !dd_back) return;
    if (dd_display_mode == 2) {
        host_surface_blt_fast(dd_primary, 0, 0, dd_back, {0, 0, dd_screen_width, dd_screen_height});
    } else {
        const HostResult r = host_surface_flip(dd_primary);
        // The frame that met a lost surface is not shown; the next present tries again.
        if (r == host_dderr_surfacelost) {
            host_surface_restore(dd_primary);
        } else if (r == host_dderr_notflippable || r == host_dderr_unsupported || r == host_dderr_nofliphw) {
            host_surface_blt_fast(dd_primary, 0, 0, dd_back, {0, 0, dd_screen_width, dd_screen_height});
        }
    }
    // lock_depth stays as it is, so the callers already holding locks still count down correctly.
    if (lock_depth > 0) {
        // Presented under a lock: the back buffer's memory may have moved.
        if (lock_back_buffer()) host_surface_unlock(dd_back);
        return;
    }
    dd_lock_surface();
    dd_unlock_surface();
}

// Pair each call with dd_unlock_surface. Two nested pairs take the depth through 1, 2, 1 and 0,
// and only the first lock and the last unlock reach the host. Without a back buffer, or when
// locking fails, the result is the screen Image's current pixels, or null when there is no Image.
std::uint8_t* dd_lock_surface() {
    if (!dd_back) return gfx_screen ? gfx_screen->pixels : nullptr;
    if (lock_depth > 0) {
        ++lock_depth;
        return dd_surface_desc.pixels;
    }
    std::uint8_t* pixels = lock_back_buffer();
    if (!pixels) return gfx_screen ? gfx_screen->pixels : nullptr;
    lock_depth = 1;
    return pixels;
}

void dd_unlock_surface() {
    if (!dd_back) return;
    if (lock_depth > 1) {
        --lock_depth;
        return;
    }
    lock_depth = 0;
    host_surface_unlock(dd_back);
}

// Messages are pumped after the wait, so loops that pace themselves with this call keep the window
// alive.
void dd_wait_vblank() {
    host_dd_wait_vblank();
    win_pump_messages();
}

// The colour comes from gfx_blit.colour, so callers set it beforehand. Right and bottom are
// exclusive: 0, 0, 640, 480 covers the whole large screen.
void dd_fill_rect(std::uint16_t left, std::uint16_t top, std::uint16_t right, std::uint16_t bottom) {
    if (!dd_back) return;
    const HostRect r{left, top, right, bottom};
    host_surface_fill(dd_back, &r, gfx_blit.colour);
    dd_lock_surface();
    dd_unlock_surface();
}

void view_set_geometry() {
    const bool big = dd_display_mode != 1;
    dd_screen_width = big ? 640 : 320;
    dd_screen_height = big ? 480 : 240;
    // Pixel doubling shows half as much of the map on each axis: 640 x 480 gives a 320 x 240 view.
    view_width = static_cast<std::int16_t>(view_double ? dd_screen_width / 2 : dd_screen_width);
    view_height = static_cast<std::int16_t>(view_double ? dd_screen_height / 2 : dd_screen_height);
    PlayerControl& c = local_row();
    c.view_w = view_width;
    c.view_h = view_height;
    host_cursor_set(dd_screen_width / 2, dd_screen_height / 2);
    if (c.view_x + view_width > map_width_px) {
        // On a map 1000 pixels wide, a 640-pixel view at 500 would end at 1140, so it moves back
        // to 360. The pointer's map position is then worked out again from the new origin, or it
        // would still name the old spot.
        c.view_x = static_cast<std::int16_t>(map_width_px - view_width);
        // A map narrower than the view keeps its origin at 0.
        if (c.view_x < 0) c.view_x = 0;
        c.map_x = static_cast<std::int16_t>(c.view_x + c.pointer_x);
    }
    if (c.view_y + view_height > map_height_px) {
        c.view_y = static_cast<std::int16_t>(map_height_px - view_height);
        if (c.view_y < 0) c.view_y = 0;
        c.map_y = static_cast<std::int16_t>(c.view_y + c.pointer_y);
    }
}

void dd_toggle_resolution() {
    // Blackens both buffers before the switch; the second pass reaches the one that the first
    // present brought to the back.
    for (int i = 0; i < 2; ++i) {
        if (dd_back) host_surface_fill(dd_back, nullptr, 0);
        dd_present();
    }
    dd_leave_display_mode(0);
    // Changed between leaving and entering: the release above needs the old mode, and the creation
    // below needs the new one.
    dd_display_mode = dd_display_mode == 1 ? 2 : 1;
    dd_enter_display_mode(0);

    // The player's level view is rescaled only when front_loaded is not set.
    if (!front_loaded) {
        PlayerControl* const saved = control_current;
        // control_current is pointed at the local player's row for the calls below and put back at
        // the end, so the caller's choice survives.
        control_current = &local_row();
        PlayerControl& c = *control_current;
        if (dd_display_mode == 2) {
            // Screen positions scale with the mode: a pointer at 100, 60 moves to 200, 120. Going
            // down halves them, so an odd 201 becomes 100 and returns as 200.
            c.pointer_x = static_cast<std::int16_t>(c.pointer_x * 2);
            c.pointer_y = static_cast<std::int16_t>(c.pointer_y * 2);
            c.overview_x = static_cast<std::int16_t>(c.overview_x * 2);
            c.overview_y = static_cast<std::int16_t>(c.overview_y * 2);
            minimap_resize(c.overview_w * 2, c.overview_h * 2);
            view_area_height = 448;
        } else {
            c.pointer_x = static_cast<std::int16_t>(c.pointer_x >> 1);
            c.pointer_y = static_cast<std::int16_t>(c.pointer_y >> 1);
            c.overview_x = static_cast<std::int16_t>(c.overview_x >> 1);
            c.overview_y = static_cast<std::int16_t>(c.overview_y >> 1);
            minimap_resize(c.overview_w >> 1, c.overview_h >> 1);
            view_area_height = 224;
        }
        data_load_screen_graphics(dd_display_mode);
        // Follows the pointer scaling, because it adds pointer_x and pointer_y to the view origin
        // when it has to move the view.
        view_set_geometry();
        minimap_clamp();
        panel_place();
        advisor_erase_frames = 2;
        panel_full_redraw = 2;
        control_current = saved;
    }

    weather_particles_init();
    pal_upload();
    dd_present();
    // Clears the button states, so a press from before the switch does not act on the new screen
    // layout.
    win_mouse_left = 0;
    win_mouse_right = 0;
    win_mouse_right_latch = 0;
}

// The text lives in one static buffer that the next call overwrites, so the caller must use it at
// once and not free it. A code that is not in the table gives a fixed text without the context.
const char* dd_error_text(const char* context, HostResult code) {
    static char text[512];
    for (const DdErrorName* e = dd_error_names; e->name; ++e) {
        if (e->code == code) {
            std::snprintf(text, sizeof text, "%s\n\n%s\n", context ? context : "", e->name);
            return text;
        }
    }
    std::snprintf(text, sizeof text, "Undefined Error.\n");
    return text;
}
