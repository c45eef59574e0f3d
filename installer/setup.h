// The installer: reads the setup script, shows the backdrop, asks for an
// install folder, copies the file list there with a progress dialog, writes
// the uninstall information and the data-path file, runs the DirectX step
// and makes the menu group. A failed install returns to the folder dialog.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// Composed texts: folder texts hold at most 255 characters, paths built from
// them at most 511 (each with room for its terminator).
constexpr std::size_t setup_folder_max = 255;
constexpr std::size_t setup_path_max = 511;

extern const char* const app_scriptname;       // "setup.pgl"
extern std::string app_installdir;             // the install folder
extern std::string app_makedir;                // the name typed for a new folder
extern bool app_ignore_filemissing;
extern bool app_updatefilewindow;

// The whole run; the exit code (always 0).
int WinMain();

// The folder dialog: 1 to install, 0 to quit.
int installdir();
// The install steps; 1 on success, 0 on a failure already reported.
int install();
// The size of every file of the list plus 1, or 0 when the user aborts.
std::uint64_t scan_filelist();
// Creates every folder of an absolute path ("X:\a\b"); 1 or 0.
int make_directory(const std::string& path);
// Copies the file list into folder; 1 or 0.
int install_files(const std::string& folder, std::uint64_t total);
// The DirectX dialog and step: 1 when done or nothing to do, 0 on failure.
int install_directx();
// The DirectX dialog: 0x1000 plus the ticked component bits (1 Direct Draw,
// 2 Direct Play, 4 Direct Sound), or 0 when cancelled.
int DirectX_dialog();
// The folder picker, which rewrites app_installdir when the user picks one.
void installdir_browser();

void installbar_create();
void installbar_remove();
void installbar_statustxt(const char* text);
void installbar_statuspercent(int pos);
// Handles pending window events (repaints during long steps).
void handle_messages();
// Removes one trailing backslash from a non-empty text.
void strip_backslash(std::string& text);

// The current folder at the time, without a trailing backslash.
std::string setup_current_folder();
// The destination subfolder named by a "#" entry of the file list: the text
// after the "#", relative to the install folder, ending with a backslash
// unless empty. Used by the copy and the uninstall information alike.
std::string setup_dest_subfolder(const char* entry);
// The part of a file-list entry after its last backslash (or slash).
std::string setup_entry_name(const char* entry);

// The DirectX set-up call: (folder of the set-up files, component flags:
// Direct Draw 1, Direct Sound 2, Direct Play 4) -> its result (0 nothing
// done, 1 done and a restart needed, negative on failure). On this system the
// components are the game's own package dependencies and nothing from the
// medium is run: the default returns 0. Tests replace it.
extern std::function<int(const std::string& folder, unsigned flags)> DirectXSetup;

// The message boxes of the installer (logged through the host).
int setup_message(const std::string& text, const char* caption, unsigned flags);

// Puts the program-wide state back as it is at start (tests).
void setup_reset();
