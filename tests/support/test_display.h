// The display as the shell leaves it once the main window exists: the window
// as the main window, the system palette saved, the display object made and a
// 640 x 480 screen Image as the blit destination, the display not yet entered.
// Needs a pool for the screen Image. Everything is given back at the end.
#pragma once

#include <array>
#include <cstdint>

struct HostWindow;

class ScopedDisplay {
public:
    // window: the main window to use; null makes one of its own.
    explicit ScopedDisplay(HostWindow* window = nullptr);
    ~ScopedDisplay();
    ScopedDisplay(const ScopedDisplay&) = delete;
    ScopedDisplay& operator=(const ScopedDisplay&) = delete;

    std::array<std::uint8_t, 768> palette{};

private:
    bool own_window_ = false;
};
