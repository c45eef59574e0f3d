// The sdl side of the installer's windows (host/host_setup.h), drawn with
// Dear ImGui on an SDL renderer. Internal to the host layer.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

void host_setup_sdl_open(const char* title, const std::uint8_t* pixels, int width, int height,
                         const std::uint8_t (*palette)[4]);
void host_setup_sdl_close();
void host_setup_sdl_pump();
void host_setup_sdl_invalidate();
int host_setup_sdl_installdir(std::string& text, std::size_t limit);
int host_setup_sdl_browse(const std::string& start, std::string& result);
int host_setup_sdl_makedir(std::string& name, std::size_t limit);
int host_setup_sdl_directx(unsigned& ticked, const std::function<void()>& readme);
int host_setup_sdl_readme(int range_max, int page, const std::function<int(int code, int thumb)>& scroll,
                          const std::function<const char*()>& text);
// Opens (text null, pos -1), updates or closes the progress dialog.
void host_setup_sdl_progress(bool open, const char* text, int pos);
