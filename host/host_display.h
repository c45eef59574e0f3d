// The display stand-in: an exclusive full-screen display of 8-bit pixels with
// a primary surface, an attached back buffer (flip chain) or a separate back
// buffer in system memory, colour fills, fast whole-rectangle copies, Lock and
// Unlock with address and pitch, a 256-entry palette applied when the frame is
// shown, and a 60 Hz vertical blank.
//
// Sdl: the primary is shown in the program's window (see host_sdl.h), scaled by
// whole multiples and letterboxed; every presentation (a flip, or a copy onto
// the primary) is paced to 60 a second.
// Headless: frames stay in memory; every presentation is written as a PNG file
// "frame%05d.png" into the folder POGGLETS_CAPTURE names (nothing without it);
// a vertical-blank wait and every presentation move the virtual clock on by
// 1/60 s.
//
// Calls answer with result codes: 0 for success, else one of the codes below
// (their names are the game's to give).
#pragma once

#include <cstdint>

struct HostWindow;
struct HostSurface;
struct HostPalette;

using HostResult = std::int32_t;

constexpr HostResult host_dd_ok = 0;

// The error codes, numbered from 0x88760001 in this order.
enum : HostResult {
    host_dderr_first = static_cast<HostResult>(0x88760001u),
    host_dderr_alreadyinitialized = host_dderr_first,

    host_dderr_cannotattachsurface,
    host_dderr_cannotdetachsurface,
    host_dderr_currentlynotavail,
    host_dderr_exception,
    host_dderr_generic,
    host_dderr_heightalign,
    host_dderr_incompatibleprimary,
    host_dderr_invalidcaps,
    host_dderr_invalidcliplist,
    host_dderr_invalidmode,
    host_dderr_invalidobject,
    host_dderr_invalidparams,
    host_dderr_invalidpixelformat,
    host_dderr_invalidrect,
    host_dderr_lockedsurfaces,
    host_dderr_no3d,
    host_dderr_noalphahw,
    host_dderr_nocliplist,
    host_dderr_nocolorconvhw,
    host_dderr_nocooperativelevelset,
    host_dderr_nocolorkey,
    host_dderr_nocolorkeyhw,
    host_dderr_nodirectdrawsupport,
    host_dderr_noexclusivemode,
    host_dderr_nofliphw,
    host_dderr_nogdi,
    host_dderr_nomirrorhw,
    host_dderr_notfound,
    host_dderr_nooverlayhw,
    host_dderr_norasterophw,
    host_dderr_norotationhw,
    host_dderr_nostretchhw,
    host_dderr_not4bitcolor,
    host_dderr_not4bitcolorindex,
    host_dderr_not8bitcolor,
    host_dderr_notexturehw,
    host_dderr_novsynchw,
    host_dderr_nozbufferhw,
    host_dderr_nozoverlayhw,
    host_dderr_outofcaps,
    host_dderr_outofmemory,
    host_dderr_outofvideomemory,
    host_dderr_overlaycantclip,
    host_dderr_overlaycolorkeyonlyoneactive,
    host_dderr_palettebusy,
    host_dderr_colorkeynotset,
    host_dderr_surfacealreadyattached,
    host_dderr_surfacealreadydependent,
    host_dderr_surfacebusy,
    host_dderr_cantlocksurface,
    host_dderr_surfaceisobscured,
    host_dderr_surfacelost,
    host_dderr_surfacenotattached,
    host_dderr_toobigheight,
    host_dderr_toobigsize,
    host_dderr_toobigwidth,
    host_dderr_unsupported,
    host_dderr_unsupportedformat,
    host_dderr_unsupportedmask,
    host_dderr_verticalblankinprogress,
    host_dderr_wasstilldrawing,
    host_dderr_xalign,
    host_dderr_invaliddirectdrawguid,
    host_dderr_directdrawalreadycreated,
    host_dderr_nodirectdrawhw,
    host_dderr_primarysurfacealreadyexists,
    host_dderr_noemulation,
    host_dderr_regiontoosmall,
    host_dderr_clipperisusinghwnd,
    host_dderr_noclipperattached,
    host_dderr_nohwnd,
    host_dderr_hwndsubclassed,
    host_dderr_hwndalreadyset,
    host_dderr_nopaletteattached,
    host_dderr_nopalettehw,
    host_dderr_bltfastcantclip,
    host_dderr_noblthw,
    host_dderr_noddropshw,
    host_dderr_overlaynotvisible,
    host_dderr_nooverlaydest,
    host_dderr_invalidposition,
    host_dderr_notaoverlaysurface,
    host_dderr_exclusivemodealreadyset,
    host_dderr_notflippable,
    host_dderr_cantduplicate,
    host_dderr_notlocked,
    host_dderr_cantcreatedc,
    host_dderr_nodc,
    host_dderr_wrongmode,
    host_dderr_implicitlycreated,
    host_dderr_end,
};

// Cooperative level flags.
constexpr unsigned host_coop_exclusive = 0x10;
constexpr unsigned host_coop_fullscreen = 0x01;
constexpr unsigned host_coop_allow_modex = 0x40;

HostResult host_dd_set_cooperative(HostWindow* window, unsigned flags);
// The current mode; palettized is true for an 8-bit indexed mode.
HostResult host_dd_get_mode(int& width, int& height, int& bits, bool& palettized);
// Only 320 x 240 and 640 x 480 at 8 bits are offered.
HostResult host_dd_set_mode(int width, int height, int bits);
// Gives the desktop back: the mode is forgotten until the next set_mode.
HostResult host_dd_restore_mode();
HostResult host_dd_flip_to_gdi();

// The primary surface of the current mode, with one attached back buffer when
// back_buffers is 1 (a flip chain). Only one primary exists at a time.
HostResult host_dd_create_primary(int back_buffers, HostSurface** out);
HostResult host_dd_get_attached(HostSurface* primary, HostSurface** out);
// A surface in system memory.
HostResult host_dd_create_surface(int width, int height, HostSurface** out);
// Releasing a primary releases its attached back buffer.
void host_surface_release(HostSurface* surface);

// Colour fill of a rectangle (right and bottom exclusive; clipped to the
// surface); null rect fills the whole surface.
struct HostRect {
    int left, top, right, bottom;
};
HostResult host_surface_fill(HostSurface* surface, const HostRect* rect, std::uint8_t colour);
// Copies src_rect of src to (x, y) of dest; both must lie inside their
// surfaces. A copy onto the primary presents it.
HostResult host_surface_blt_fast(HostSurface* dest, int x, int y, HostSurface* src, const HostRect& src_rect);
// Exchanges the memory of the primary and its back buffer and presents.
HostResult host_surface_flip(HostSurface* primary);
HostResult host_surface_lock(HostSurface* surface, std::uint8_t** pixels, std::int32_t* pitch);
HostResult host_surface_unlock(HostSurface* surface);
HostResult host_surface_restore(HostSurface* surface);
bool host_surface_is_lost(const HostSurface* surface);
int host_surface_width(const HostSurface* surface);
int host_surface_height(const HostSurface* surface);

// Palettes: 256 entries of red, green, blue, flags.
HostResult host_dd_create_palette(const std::uint8_t (*entries)[4], HostPalette** out);
HostResult host_surface_set_palette(HostSurface* primary, HostPalette* palette);
HostResult host_palette_set_entries(HostPalette* palette, int first, int count, const std::uint8_t (*entries)[4]);
void host_palette_release(HostPalette* palette);

// Waits for the start of the next vertical blank. Sdl: shows a palette change
// or a changed primary that no presentation has shown yet.
HostResult host_dd_wait_vblank();

// The system's fixed colours: entries 0..9 and 246..255 (the others zero).
void host_system_palette(std::uint8_t (*entries)[4]);

// Inspection (tests, capture): the pixels last presented and the colours they
// were shown with; the count of presentations and of vertical blanks.
const std::uint8_t* host_display_frame(int& width, int& height, int& pitch);
const std::uint8_t (*host_display_frame_palette())[4];
std::uint32_t host_display_presents();
std::uint32_t host_display_vblanks();
// Live surfaces and palettes (tests: nothing leaks, nothing is made twice).
int host_display_surface_count();
int host_display_palette_count();
// Tests: make the next flip report a lost primary.
void host_display_lose_primary();
