// The installer's windows: the backdrop picture, its modal dialogs (install
// folder, folder browser, new folder, DirectX components, read-me) and the
// modeless progress dialog.
//
// Headless, every dialog is answered from the script (POGGLETS_SCRIPT), one
// queue per dialog, taken in file order; words after the action are joined by
// single blanks into one text:
//
//   installdir install [<folder>]     Install, with the edit line set first
//   installdir browse [<folder>]      Browse, with the edit line set first
//   installdir cancel                 Cancel
//   browse ok <folder>                OK on that folder ("<folder>\test.fil")
//   browse createdir [<folder>]       Create Dir while showing that folder
//                                     (default: the start folder)
//   browse cancel
//   makedir ok <name> | makedir cancel
//   directx tick <id> | directx untick <id> | directx readme
//   directx continue | directx cancel
//   readme scroll <code> [<thumb>] | readme continue | readme cancel
//
// Without a line of its own, the folder dialog is closed (as if its window
// went away: the installer ends), the browser, new-folder and read-me dialogs
// are cancelled or continued (read-me), and the DirectX dialog continues with
// its boxes as they are. Every dialog, answer, status text and progress
// position is written to the host log as a line starting "setup:", and handed
// to the recorder when one is set.
//
// Sdl: one window the size of the desktop showing the picture, with the
// dialogs drawn on it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// Opens the backdrop window with its title and picture (8-bit pixels through a
// 256-entry palette of R, G, B, flags; null pixels: black). Headless: logged.
void host_setup_open(const char* title, const std::uint8_t* pixels, int width, int height,
                     const std::uint8_t (*palette)[4]);
void host_setup_close();
// Handles pending window events and repaints the backdrop and the progress
// dialog.
void host_setup_pump();
// Repaints the whole backdrop at the next pump.
void host_setup_invalidate();

// Button ids of the folder dialog.
constexpr int host_setup_install = 1002;
constexpr int host_setup_browse_button = 1003;
constexpr int host_setup_cancel = 2;
// The folder dialog: text is shown in its edit line and receives the line as
// the user left it (at most limit characters). Returns the button pressed, or
// 0 when the dialog went away without one.
int host_setup_installdir(std::string& text, std::size_t limit);

// The folder browser, opened on start (drive form). 1 (OK): result is the
// chosen folder followed by "\test.fil"; 2: cancelled; 3 (Create Dir): result
// is the folder shown at the time.
int host_setup_browse(const std::string& start, std::string& result);
// The new-folder dialog: 1 with the typed name (at most limit characters), or 0.
int host_setup_makedir(std::string& name, std::size_t limit);

// The DirectX dialog. ticked holds bit 1 (Direct Draw, box 2001), bit 2
// (Direct Play, 2002) and bit 4 (Direct Sound, 2004) in and out; "Read Me"
// calls readme and leaves the dialog open. 1 for Continue, 0 for cancel.
int host_setup_directx(unsigned& ticked, const std::function<void()>& readme);

// The read-me dialog: a text from a top line on and a vertical scroll bar of
// range 0..range_max with a page of page lines. scroll (code, thumb) handles a
// scroll request and returns the new top line; text () is the text shown from
// the top line on. 1 for Continue, 0 for cancel.
int host_setup_readme(int range_max, int page, const std::function<int(int code, int thumb)>& scroll,
                      const std::function<const char*()>& text);

// The modeless progress dialog: a status line and a bar of 0..100.
void host_setup_progress_open();
void host_setup_progress_text(const char* text);
void host_setup_progress_pos(int pos);
void host_setup_progress_close();
bool host_setup_progress_is_open();

// Receives every "setup:" line written to the log (tests); null removes it.
void host_setup_set_recorder(std::function<void(const std::string&)> recorder);
// Writes a line to the log and the recorder (the installer's own events).
void host_setup_note(const std::string& line);
