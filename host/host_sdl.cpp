/*
 * Runs the program's one SDL window: opens it on first use, shows 8-bit frames in it and converts
 * points between window and frame. host_sdl_show_frame turns palette indices into a texture, and
 * render places and presents it. That placement stays in shared variables which the point
 * conversions read, so they answer for the frame last drawn. The kept texture lets a redraw or a
 * full-screen switch repaint without new pixels.
 */
#include "host/host_sdl.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/host.h"

namespace {

SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
SDL_Texture* texture = nullptr;
int texture_w = 0;
int texture_h = 0;
std::vector<std::uint32_t> rgb;

// Placement of the last frame in the window.
int frame_w = 640, frame_h = 480, scale = 1, off_x = 0, off_y = 0;

// Picks the largest whole scale that fits and centres the frame. A 640 x 480 frame in 1920 x 1080
// gets min(3, 2) = 2 and offsets 320 and 60. In a smaller window the scale stays 1 and the offsets
// turn negative, cropping both sides equally. The frame size must not be zero, as it divides.
void place(int fw, int fh) {
    int ww = 0, wh = 0;
    SDL_GetRendererOutputSize(renderer, &ww, &wh);
    if (ww <= 0 || wh <= 0) SDL_GetWindowSize(window, &ww, &wh);
    frame_w = fw;
    frame_h = fh;
    scale = std::max(1, std::min(ww / fw, wh / fh));
    off_x = (ww - fw * scale) / 2;
    off_y = (wh - fh * scale) / 2;
}

void render() {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    // Paints the bars around the frame; the old contents cannot be relied on after a present.
    SDL_RenderClear(renderer);
    if (texture) {
        place(texture_w, texture_h);
        const SDL_Rect dst{off_x, off_y, texture_w * scale, texture_h * scale};
        SDL_RenderCopy(renderer, texture, nullptr, &dst);
    }
    SDL_RenderPresent(renderer);
}

// Does not return, so host_sdl_window can go on using its window and renderer without further
// checks.
[[noreturn]] void no_window(const char* what, const char* why) {
    std::fprintf(stderr, "pogglets: %s: %s\n", what, why);
    host_log("sdl: %s: %s", what, why);
    host_exit(1);
}

// The window stands in for the full-screen display of the game's 640 x 480
// mode: the largest whole multiple of it that fits the desktop's usable area
// with the window's frame.
void size_to_desktop() {
    // The index is negative when SDL cannot tell the display; the first one is used then.
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window));
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return;
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
    // With 1920 x 1040 usable and a 30-pixel title bar, 1920 / 640 = 3 and 1010 / 480 = 2, so the
    // window becomes 1280 x 960.
    const int s = std::max(1, std::min((usable.w - left - right) / 640, (usable.h - top - bottom) / 480));
    SDL_SetWindowSize(window, 640 * s, 480 * s);
    host_log("sdl: window %dx%d on a desktop of %dx%d", 640 * s, 480 * s, usable.w, usable.h);
    SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED_DISPLAY(display), SDL_WINDOWPOS_CENTERED_DISPLAY(display));
}

}  // namespace

// On success the video subsystem stays initialised for the caller. On failure why, if given,
// receives a text that may be SDL's own error buffer, so it should be used before further SDL
// calls.
bool host_sdl_video_start(const char** why) {
    // Ctrl+C and SIGTERM end the program through the host's own handlers (the
    // normal shutdown), not through a window-close request.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    const auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    if (!set("SDL_VIDEODRIVER") && !set("DISPLAY") && !set("WAYLAND_DISPLAY")) {
        if (why) *why = "neither DISPLAY nor WAYLAND_DISPLAY is set";
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0 || SDL_GetNumVideoDisplays() <= 0) {
        if (why) *why = SDL_GetError();
        return false;
    }
    // Without a display SDL falls back to drivers that draw nowhere; those
    // count only when asked for by name (SDL_VIDEODRIVER).
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
        !(asked && std::strcmp(asked, driver) == 0)) {
        // Balances the successful initialisation above.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (why) *why = "no X11 or Wayland display found";
        return false;
    }
    return true;
}

// The title counts only when the window is opened; later calls return the existing window
// unchanged.
SDL_Window* host_sdl_window(const char* title) {
    if (window) return window;
    const char* why = nullptr;
    if (!host_sdl_video_start(&why)) no_window("no display to open a window on", why ? why : "");
    window = SDL_CreateWindow(title ? title : "", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 480,
                              SDL_WINDOW_RESIZABLE);
    if (!window) no_window("cannot open a window", SDL_GetError());
    SDL_SetWindowMinimumSize(window, 320, 240);
    renderer = SDL_CreateRenderer(window, -1, 0);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) no_window("cannot draw in the window", SDL_GetError());
    size_to_desktop();
    // A new window starts out windowed, so one toggle turns full screen on. Sizing came before it,
    // while the window was still an ordinary one.
    if (const char* f = host_setting("FULLSCREEN"); f && std::strcmp(f, "1") == 0) host_sdl_toggle_fullscreen();
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    return window;
}

SDL_Window* host_sdl_window_if_open() { return window; }

void host_sdl_close() {
    // The texture goes before its renderer, which would otherwise free it and leave the pointer
    // dangling. Clearing the pointers lets host_sdl_window open a new window later.
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    texture = nullptr;
    renderer = nullptr;
    window = nullptr;
    texture_w = texture_h = 0;
}

void host_sdl_show_frame(const std::uint8_t* pixels, int width, int height, int pitch,
                         const std::uint8_t (*palette)[4]) {
    if (!renderer || !pixels || width <= 0 || height <= 0) return;
    // The texture is reused until the frame size changes. If creation fails it stays null, so the
    // next frame tries again.
    if (!texture || texture_w != width || texture_h != height) {
        if (texture) SDL_DestroyTexture(texture);
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
        if (!texture) return;
        texture_w = width;
        texture_h = height;
    }
    std::uint32_t lut[256];
    // Converts the palette once per frame, leaving one table lookup per pixel; the fourth palette
    // byte is ignored and alpha is opaque.
    for (int i = 0; i < 256; ++i)
        lut[i] = 0xFF000000u | (std::uint32_t(palette[i][0]) << 16) | (std::uint32_t(palette[i][1]) << 8) |
                 std::uint32_t(palette[i][2]);
    rgb.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        // Source rows lie pitch bytes apart, while rgb is packed without gaps, hence the width * 4
        // given to SDL_UpdateTexture.
        const std::uint8_t* s = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch);
        std::uint32_t* d = rgb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        for (int x = 0; x < width; ++x) d[x] = lut[s[x]];
    }
    SDL_UpdateTexture(texture, nullptr, rgb.data(), width * 4);
    render();
}

void host_sdl_redraw() {
    if (renderer) render();
}

void host_sdl_toggle_fullscreen() {
    if (!window) return;
    // The desktop mode is made of several bits including the plain full-screen one, so the whole
    // mask is compared.
    const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
    const bool ok = SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
    host_log("sdl: %s%s", full ? "windowed" : "full screen", ok ? "" : " refused");
    // The output size may have changed, so the placement must be computed anew.
    if (renderer) render();
}

// With scale 2 and offsets 320 and 60, output point (330, 80) is frame pixel (5, 10). Points
// outside the frame still give the nearest edge pixel, but the answer is false.
bool host_sdl_window_to_frame(int wx, int wy, int& fx, int& fy) {
    // Window coordinates may differ from renderer output on high-density
    // displays; scale them into output pixels first.
    int ww = 0, wh = 0, ow = 0, oh = 0;
    if (window) SDL_GetWindowSize(window, &ww, &wh);
    if (renderer) SDL_GetRendererOutputSize(renderer, &ow, &oh);
    if (ww > 0 && wh > 0 && ow > 0 && oh > 0) {
        wx = wx * ow / ww;
        wy = wy * oh / wh;
    }
    const int x = (wx - off_x) / scale;
    const int y = (wy - off_y) / scale;
    fx = std::clamp(x, 0, frame_w - 1);
    fy = std::clamp(y, 0, frame_h - 1);
    // The offsets are compared directly because division rounds toward zero: one pixel left of the
    // frame at scale 2 would also give x = 0.
    return wx >= off_x && wy >= off_y && x < frame_w && y < frame_h;
}

// Aims at the middle of the enlarged pixel: at scale 2 and offset 320, column 5 becomes 331, which
// converts back to 5.
void host_sdl_frame_to_window(int fx, int fy, int& wx, int& wy) {
    wx = off_x + fx * scale + scale / 2;
    wy = off_y + fy * scale + scale / 2;
    int ww = 0, wh = 0, ow = 0, oh = 0;
    if (window) SDL_GetWindowSize(window, &ww, &wh);
    if (renderer) SDL_GetRendererOutputSize(renderer, &ow, &oh);
    if (ww > 0 && wh > 0 && ow > 0 && oh > 0) {
        // Undoes the high-density scaling last, the reverse order of host_sdl_window_to_frame.
        wx = wx * ww / ow;
        wy = wy * wh / oh;
    }
}

// Stays 1 until a frame has been placed.
int host_sdl_scale() { return scale; }
