/*
 * Shows a picture in the shared SDL window, or turns one into 32-bit pixels for that window's
 * icon. Headless runs draw nothing.
 */
#include "host/host_picture.h"

#include <vector>

#include "host/host.h"
#include "host/host_sdl.h"
#include "host/host_window.h"

void host_window_show_picture(HostWindow* window, const std::uint8_t* pixels, int width, int height,
                              const std::uint8_t (*palette)[4]) {
    const char* title = window ? host_window_title(window) : "";
    host_log("window: picture %d x %d shown in \"%s\"", width, height, title);
    if (host_headless()) return;
    // Opens the window if there is none yet; this has to come first, because host_sdl_show_frame
    // silently returns without a renderer.
    if (!host_sdl_window(title)) return;
    host_sdl_show_frame(pixels, width, height, width, palette);
}

void host_window_set_icon(const std::uint8_t* pixels, int width, int height, const std::uint8_t (*palette)[4]) {
    if (host_headless()) return;
    SDL_Window* w = host_sdl_window_if_open();
    if (!w) return;
    std::vector<std::uint32_t> rgba(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (std::size_t i = 0; i < rgba.size(); ++i) {
        const std::uint8_t c = pixels[i];
        // Packs alpha, red, green, blue from the top byte down: an entry of 255, 128, 0 becomes
        // 0xFFFF8000.
        rgba[i] = c == 0 ? 0u
                         : (0xFFu << 24) | (std::uint32_t{palette[c][0]} << 16) |
                               (std::uint32_t{palette[c][1]} << 8) | palette[c][2];
    }
    // The surface borrows rgba instead of copying it, so the vector must outlive it.
    SDL_Surface* s = SDL_CreateRGBSurfaceFrom(rgba.data(), width, height, 32, width * 4, 0x00FF0000, 0x0000FF00,
                                              0x000000FF, 0xFF000000);
    if (!s) return;
    SDL_SetWindowIcon(w, s);
    SDL_FreeSurface(s);
}
