/*
 * Keeps an 8-bit display in memory: surfaces and palettes are owned here, and callers hold raw
 * pointers that find looks up in the lists. A program sets the cooperative window, then a mode,
 * then creates the primary; it draws into the back buffer and flips, or blits to the primary, and
 * both end in present. There the frame and its colours are recorded, and then either virtual time
 * moves or the picture is paced and shown. Other changes to the primary only set shown_stale, and
 * with a window the next host_dd_wait_vblank shows them.
 */
#include "host/host_display.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/host.h"
#include "host/host_clock.h"
#include "host/host_net.h"
#include "host/host_png.h"
#include "host/host_sdl.h"
#include "host/host_window.h"

struct HostPalette {
    std::uint8_t entries[256][4];
};

struct HostSurface {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
    bool primary = false;
    HostSurface* attached = nullptr;  // the back buffer of a flip chain
    HostSurface* owner = nullptr;     // the primary an attached buffer belongs to
    HostPalette* palette = nullptr;
    int locks = 0;
    bool lost = false;
};

namespace {

// Held by pointer so that a surface keeps its address when the list grows; callers, primary,
// attached and owner all refer to it by that address.
std::vector<std::unique_ptr<HostSurface>> surfaces;
std::vector<std::unique_ptr<HostPalette>> palettes;

HostWindow* coop_window = nullptr;
unsigned coop_flags = 0;
int mode_w = 0, mode_h = 0;
HostSurface* primary = nullptr;

// The frame last presented and the colours it was shown with. Until the
// primary changes other than by the next presentation, the frame is the
// primary's own pixels (frame_in_primary), so a presentation copies the
// picture once; a change to the primary keeps a copy first.
std::vector<std::uint8_t> frame;
bool frame_in_primary = false;
int frame_w = 0, frame_h = 0;
std::uint8_t frame_palette[256][4];
std::uint32_t presents = 0;
std::uint32_t vblanks = 0;
bool shown_stale = false;  // the primary or its palette changed since it was last shown
bool lose_next_flip = false;

// Sdl pacing.
std::uint64_t next_present_us = 0;

constexpr std::uint8_t system_colours[20][3] = {
    {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
    {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
    {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
    {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
};

// The surface found last: the back buffer is locked and unlocked around every
// blit, so its lookup must not walk the list each time.
HostSurface* last_found = nullptr;

// Compares addresses and never reads through s, so it can be asked about a pointer already
// released; null gives null.
HostSurface* find(const HostSurface* s) {
    if (s && s == last_found) return last_found;
    for (auto& p : surfaces)
        if (p.get() == s) return last_found = p.get();
    return nullptr;
}

// Before the primary's pixels change other than by a presentation.
void keep_frame() {
    if (frame_in_primary && primary) frame = primary->pixels;
    frame_in_primary = false;
}

const std::uint8_t* frame_pixels() {
    if (frame_in_primary && primary) return primary->pixels.data();
    return frame.empty() ? nullptr : frame.data();
}

HostPalette* find(const HostPalette* p) {
    for (auto& q : palettes)
        if (q.get() == p) return q.get();
    return nullptr;
}

HostSurface* make_surface(int w, int h) {
    auto s = std::make_unique<HostSurface>();
    s->width = w;
    s->height = h;
    s->pixels.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    HostSurface* raw = s.get();
    surfaces.push_back(std::move(s));
    return raw;
}

void drop_surface(HostSurface* s) {
    if (s == primary) keep_frame();
    // Otherwise the next find could answer with a freed surface.
    if (s == last_found) last_found = nullptr;
    std::erase_if(surfaces, [s](const std::unique_ptr<HostSurface>& p) { return p.get() == s; });
}

const std::uint8_t (*shown_palette())[4] {
    static std::uint8_t fallback[256][4];
    if (primary && primary->palette) return primary->palette->entries;
    host_system_palette(fallback);
    return fallback;
}

void show_on_window() {
    if (host_headless() || !primary) return;
    if (!host_sdl_window_if_open())
        host_sdl_window(coop_window ? host_window_title(coop_window) : "Pogglets");
    host_sdl_show_frame(primary->pixels.data(), primary->width, primary->height, primary->width, shown_palette());
    shown_stale = false;
}

void pace() {
    if (host_headless()) return;
    const std::uint64_t period = 1000000 / 60;
    const std::uint64_t now = host_clock_micros();
    if (next_present_us > now + period) next_present_us = now;  // clock jumped
    // With a period of 16666 us and the next slot at 100000, arriving at 95000 sleeps 5000 and
    // moves the slot to 116666. Arriving late at 150000 sleeps nothing and moves it to 166666, so
    // lost frames are not made up by a burst.
    if (now < next_present_us) std::this_thread::sleep_for(std::chrono::microseconds(next_present_us - now));
    next_present_us = std::max(now, next_present_us) + period;
}

void capture() {
    const char* dir = host_setting("CAPTURE");
    if (!dir || !*dir) return;
    char name[32];
    // Numbered after presents, which present has already raised, so the first file is
    // frame00001.png.
    std::snprintf(name, sizeof name, "frame%05u.png", static_cast<unsigned>(presents));
    const std::string path = (std::filesystem::path(dir) / name).string();
    if (!host_png_write_indexed(path.c_str(), frame_pixels(), frame_w, frame_h, frame_w, frame_palette))
        host_log("display: cannot write %s", path.c_str());
}

void present() {
    if (!primary) return;
    ++presents;
    frame_w = primary->width;
    frame_h = primary->height;
    frame_in_primary = true;
    // Copied, so that a later palette change does not alter the colours of the recorded frame.
    std::memcpy(frame_palette, shown_palette(), sizeof frame_palette);
    if (host_headless()) {
        capture();
        shown_stale = false;
        // Virtual time moves as the real display's pacing makes it move: one
        // sixtieth of a second a presentation, so that timers and scripted
        // input arrive while frames run.
        host_clock_advance(1000000 / 60);
        return;
    }
    pace();
    show_on_window();
}

// Right and bottom are exclusive, so 0, 0, 640, 480 fits a 640 by 480 surface; empty rectangles
// pass, reversed ones do not.
bool rect_inside(const HostSurface* s, const HostRect& r) {
    return r.left >= 0 && r.top >= 0 && r.left <= r.right && r.top <= r.bottom && r.right <= s->width &&
           r.bottom <= s->height;
}

}  // namespace

HostResult host_dd_set_cooperative(HostWindow* window, unsigned flags) {
    if (!window || !host_window_exists(window)) return host_dderr_invalidparams;
    coop_window = window;
    coop_flags = flags;
    return host_dd_ok;
}

HostResult host_dd_get_mode(int& width, int& height, int& bits, bool& palettized) {
    if (mode_w) {
        width = mode_w;
        height = mode_h;
        bits = 8;
        palettized = true;
    } else {
        // The desktop.
        width = 1024;
        height = 768;
        bits = 32;
        palettized = false;
    }
    return host_dd_ok;
}

HostResult host_dd_set_mode(int width, int height, int bits) {
    // The order is binding: the exclusive level must be set before the mode, and the mode before
    // the primary, which is created in the mode's size.
    if (!coop_window || !(coop_flags & host_coop_exclusive)) return host_dderr_noexclusivemode;
    if (bits != 8 || !((width == 320 && height == 240) || (width == 640 && height == 480)))
        return host_dderr_invalidmode;
    if (primary) return host_dderr_surfacebusy;
    mode_w = width;
    mode_h = height;
    host_window_set_screen_size(width, height);
    return host_dd_ok;
}

HostResult host_dd_restore_mode() {
    mode_w = mode_h = 0;
    return host_dd_ok;
}

HostResult host_dd_flip_to_gdi() { return host_dd_ok; }

HostResult host_dd_create_primary(int back_buffers, HostSurface** out) {
    if (!out || back_buffers < 0 || back_buffers > 1) return host_dderr_invalidparams;
    *out = nullptr;
    if (!coop_window) return host_dderr_nocooperativelevelset;
    if (!mode_w) return host_dderr_invalidmode;
    if (primary) return host_dderr_primarysurfacealreadyexists;
    primary = make_surface(mode_w, mode_h);
    primary->primary = true;
    if (back_buffers) {
        HostSurface* back = make_surface(mode_w, mode_h);
        // This link keeps host_surface_release from freeing the back buffer on its own; the
        // primary takes it along.
        back->owner = primary;
        primary->attached = back;
    }
    *out = primary;
    return host_dd_ok;
}

HostResult host_dd_get_attached(HostSurface* p, HostSurface** out) {
    if (!out) return host_dderr_invalidparams;
    *out = nullptr;
    if (!find(p)) return host_dderr_invalidobject;
    if (!p->attached) return host_dderr_notfound;
    *out = p->attached;
    return host_dd_ok;
}

HostResult host_dd_create_surface(int width, int height, HostSurface** out) {
    if (!out) return host_dderr_invalidparams;
    *out = nullptr;
    // The bound keeps a surface at 16 MiB or less: 4096 times 4096 is 16777216 bytes.
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096) return host_dderr_invalidparams;
    *out = make_surface(width, height);
    return host_dd_ok;
}

void host_surface_release(HostSurface* s) {
    if (!find(s)) return;
    if (s->owner) return;  // an attached buffer goes with its primary
    if (s == primary) {
        // The back buffer goes first, while the primary's link to it can still be read.
        if (s->attached) drop_surface(s->attached);
        // The presented frame outlives the primary, so host_display_frame still answers after the
        // release. It must come before primary is cleared, or keep_frame would copy nothing.
        keep_frame();
        primary = nullptr;
    }
    drop_surface(s);
}

HostResult host_surface_fill(HostSurface* s, const HostRect* rect, std::uint8_t colour) {
    if (!find(s)) return host_dderr_invalidobject;
    // Clips where host_surface_blt_fast refuses: on a surface 640 wide, left -10 and right 700
    // become 0 and 640. A rectangle fully outside shrinks to nothing.
    HostRect r = rect ? *rect : HostRect{0, 0, s->width, s->height};
    r.left = std::clamp(r.left, 0, s->width);
    r.right = std::clamp(r.right, 0, s->width);
    r.top = std::clamp(r.top, 0, s->height);
    r.bottom = std::clamp(r.bottom, 0, s->height);
    if (s == primary) keep_frame();
    for (int y = r.top; y < r.bottom; ++y)
        if (r.right > r.left)
            std::memset(s->pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(s->width) +
                            static_cast<std::size_t>(r.left),
                        colour, static_cast<std::size_t>(r.right - r.left));
    // A fill is not a presentation: a window shows it at the next host_dd_wait_vblank.
    if (s == primary) shown_stale = true;
    return host_dd_ok;
}

HostResult host_surface_blt_fast(HostSurface* dest, int x, int y, HostSurface* src, const HostRect& sr) {
    if (!find(dest) || !find(src)) return host_dderr_invalidobject;
    if (!rect_inside(src, sr)) return host_dderr_invalidrect;
    const HostRect dr{x, y, x + (sr.right - sr.left), y + (sr.bottom - sr.top)};
    if (!rect_inside(dest, dr)) return host_dderr_invalidrect;
    if (dest->lost || src->lost) return host_dderr_surfacelost;
    const std::size_t w = static_cast<std::size_t>(sr.right - sr.left);
    // Full rows lie back to back in both buffers. With a width of 640, rows 100 to 200 going to y
    // 50 are 64000 bytes from offset 64000 to offset 32000; memmove allows both to be in the same
    // surface.
    if (x == 0 && sr.left == 0 && sr.right == src->width && sr.right == dest->width) {
        // Whole rows of equal surfaces: one block.
        std::memmove(dest->pixels.data() + static_cast<std::size_t>(y) * w,
                     src->pixels.data() + static_cast<std::size_t>(sr.top) * w,
                     w * static_cast<std::size_t>(sr.bottom - sr.top));
        // A blit to the primary is a whole presentation, counted and paced, so several small ones
        // take a frame's time each. No keep_frame is needed before it, since present replaces the
        // recorded frame at once.
        if (dest == primary) present();
        return host_dd_ok;
    }
    for (int row = 0; row < sr.bottom - sr.top; ++row) {
        const std::uint8_t* s = src->pixels.data() +
                                static_cast<std::size_t>(sr.top + row) * static_cast<std::size_t>(src->width) +
                                static_cast<std::size_t>(sr.left);
        std::uint8_t* d = dest->pixels.data() +
                          static_cast<std::size_t>(y + row) * static_cast<std::size_t>(dest->width) +
                          static_cast<std::size_t>(x);
        std::memmove(d, s, w);
    }
    if (dest == primary) present();
    return host_dd_ok;
}

HostResult host_surface_flip(HostSurface* p) {
    if (!find(p)) return host_dderr_invalidobject;
    if (!p->primary || !p->attached) return host_dderr_notflippable;
    // The loss arranged by host_display_lose_primary strikes once, but the lost flag stays and
    // makes flips, locks and blits fail until host_surface_restore.
    if (lose_next_flip) {
        lose_next_flip = false;
        p->lost = true;
    }
    if (p->lost) return host_dderr_surfacelost;
    // Exchanges the two buffers without copying pixels. The back buffer then holds the earlier
    // picture, and a pixel pointer from an earlier lock now belongs to the other surface, so lock
    // again after a flip.
    std::swap(p->pixels, p->attached->pixels);
    present();
    return host_dd_ok;
}

HostResult host_surface_lock(HostSurface* s, std::uint8_t** pixels, std::int32_t* pitch) {
    if (!pixels || !pitch) return host_dderr_invalidparams;
    *pixels = nullptr;
    *pitch = 0;
    if (!find(s)) return host_dderr_invalidobject;
    if (s->lost) return host_dderr_surfacelost;
    // The caller may write through the pointer at any moment, so the frame is kept before the
    // pointer is handed out, not at unlock.
    if (s == primary) keep_frame();
    // Counted only to match unlocks; blits and flips do not look at it.
    ++s->locks;
    *pixels = s->pixels.data();
    *pitch = s->width;
    return host_dd_ok;
}

HostResult host_surface_unlock(HostSurface* s) {
    if (!find(s)) return host_dderr_invalidobject;
    if (s->locks == 0) return host_dderr_notlocked;
    --s->locks;
    if (s == primary) shown_stale = true;
    return host_dd_ok;
}

HostResult host_surface_restore(HostSurface* s) {
    if (!find(s)) return host_dderr_invalidobject;
    // Clears only the flags; the pixels stay as they were.
    s->lost = false;
    if (s->attached) s->attached->lost = false;
    return host_dd_ok;
}

bool host_surface_is_lost(const HostSurface* s) {
    const HostSurface* f = find(s);
    return f && f->lost;
}

int host_surface_width(const HostSurface* s) {
    const HostSurface* f = find(s);
    return f ? f->width : 0;
}

int host_surface_height(const HostSurface* s) {
    const HostSurface* f = find(s);
    return f ? f->height : 0;
}

HostResult host_dd_create_palette(const std::uint8_t (*entries)[4], HostPalette** out) {
    if (!out || !entries) return host_dderr_invalidparams;
    auto p = std::make_unique<HostPalette>();
    std::memcpy(p->entries, entries, sizeof p->entries);
    *out = p.get();
    palettes.push_back(std::move(p));
    return host_dd_ok;
}

HostResult host_surface_set_palette(HostSurface* s, HostPalette* p) {
    if (!find(s) || (p && !find(p))) return host_dderr_invalidobject;
    if (!s->primary) return host_dderr_unsupported;
    // Null takes the palette away, and the system colours are shown instead.
    s->palette = p;
    shown_stale = true;
    return host_dd_ok;
}

HostResult host_palette_set_entries(HostPalette* p, int first, int count, const std::uint8_t (*entries)[4]) {
    if (!find(p)) return host_dderr_invalidobject;
    if (!entries || first < 0 || count < 0 || first + count > 256) return host_dderr_invalidparams;
    std::memcpy(p->entries[first], entries, static_cast<std::size_t>(count) * 4);
    shown_stale = true;
    return host_dd_ok;
}

void host_palette_release(HostPalette* p) {
    if (!find(p)) return;
    // Surfaces let go of the palette before it is freed; the primary then falls back to the system
    // colours.
    for (auto& s : surfaces)
        if (s->palette == p) s->palette = nullptr;
    std::erase_if(palettes, [p](const std::unique_ptr<HostPalette>& q) { return q.get() == p; });
}

HostResult host_dd_wait_vblank() {
    ++vblanks;
    host_net_service();
    if (host_headless()) {
        // Exactly 60 per virtual second.
        const std::uint64_t before = static_cast<std::uint64_t>(vblanks - 1) * 1000000 / 60;
        // Working from the total keeps the fraction: the first three waits move 16666, 16667 and
        // 16667 us, together exactly 50000, where a fixed 16666 would fall behind.
        const std::uint64_t after = static_cast<std::uint64_t>(vblanks) * 1000000 / 60;
        host_clock_advance(after - before);
        return host_dd_ok;
    }
    const std::uint64_t period = 1000000 / 60;
    const std::uint64_t now = host_clock_micros();
    // Sleeps until the next multiple of 16666: at 40000 that is 49998, so 9998 us away.
    host_clock_advance(period - now % period);
    if (shown_stale && primary) show_on_window();
    return host_dd_ok;
}

void host_system_palette(std::uint8_t (*entries)[4]) {
    std::memset(entries, 0, 256 * 4);
    for (int i = 0; i < 20; ++i) {
        // The 20 colours go to both ends of the table: 0 to 9 stay, 10 becomes 246 and 19 becomes
        // 255; the 236 entries between stay black.
        const int index = i < 10 ? i : 236 + i;
        entries[index][0] = system_colours[i][0];
        entries[index][1] = system_colours[i][1];
        entries[index][2] = system_colours[i][2];
    }
}

// The pointer may lead into the primary's own pixels, so use it before the next drawing, flip or
// release; it is null before the first presentation.
const std::uint8_t* host_display_frame(int& width, int& height, int& pitch) {
    width = frame_w;
    height = frame_h;
    pitch = frame_w;
    return frame_pixels();
}

const std::uint8_t (*host_display_frame_palette())[4] { return frame_palette; }

std::uint32_t host_display_presents() { return presents; }
std::uint32_t host_display_vblanks() { return vblanks; }
int host_display_surface_count() { return static_cast<int>(surfaces.size()); }
int host_display_palette_count() { return static_cast<int>(palettes.size()); }
void host_display_lose_primary() { lose_next_flip = true; }
