#include "host/host_sdl.h"

#include <algorithm>
#include <vector>

#include "host/host.h"

namespace {

SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
SDL_Texture* texture = nullptr;
int texture_w = 0;
int texture_h = 0;
bool open_failed = false;
std::vector<std::uint32_t> rgb;

// Placement of the last frame in the window.
int frame_w = 640, frame_h = 480, scale = 1, off_x = 0, off_y = 0;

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

}  // namespace

SDL_Window* host_sdl_window(const char* title) {
    if (window || open_failed) return window;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        host_log("sdl: no video: %s", SDL_GetError());
        open_failed = true;
        return nullptr;
    }
    window = SDL_CreateWindow(title ? title : "", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 480,
                              SDL_WINDOW_RESIZABLE);
    if (!window) {
        host_log("sdl: no window: %s", SDL_GetError());
        open_failed = true;
        return nullptr;
    }
    renderer = SDL_CreateRenderer(window, -1, 0);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        host_log("sdl: no renderer: %s", SDL_GetError());
        SDL_DestroyWindow(window);
        window = nullptr;
        open_failed = true;
        return nullptr;
    }
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    return window;
}

SDL_Window* host_sdl_window_if_open() { return window; }

void host_sdl_close() {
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
    if (!texture || texture_w != width || texture_h != height) {
        if (texture) SDL_DestroyTexture(texture);
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
        if (!texture) return;
        texture_w = width;
        texture_h = height;
    }
    std::uint32_t lut[256];
    for (int i = 0; i < 256; ++i)
        lut[i] = 0xFF000000u | (std::uint32_t(palette[i][0]) << 16) | (std::uint32_t(palette[i][1]) << 8) |
                 std::uint32_t(palette[i][2]);
    rgb.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* s = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch);
        std::uint32_t* d = rgb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        for (int x = 0; x < width; ++x) d[x] = lut[s[x]];
    }
    SDL_UpdateTexture(texture, nullptr, rgb.data(), width * 4);
    place(width, height);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    const SDL_Rect dst{off_x, off_y, width * scale, height * scale};
    SDL_RenderCopy(renderer, texture, nullptr, &dst);
    SDL_RenderPresent(renderer);
}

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
    return wx >= off_x && wy >= off_y && x < frame_w && y < frame_h;
}

void host_sdl_frame_to_window(int fx, int fy, int& wx, int& wy) {
    wx = off_x + fx * scale + scale / 2;
    wy = off_y + fy * scale + scale / 2;
    int ww = 0, wh = 0, ow = 0, oh = 0;
    if (window) SDL_GetWindowSize(window, &ww, &wh);
    if (renderer) SDL_GetRendererOutputSize(renderer, &ow, &oh);
    if (ww > 0 && wh > 0 && ow > 0 && oh > 0) {
        wx = wx * ww / ow;
        wy = wy * wh / oh;
    }
}

int host_sdl_scale() { return scale; }
