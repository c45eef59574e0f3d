// Files: the game code names files the Windows way ("C:\GAMES\PGLS\LOAD.PGL",
// ".\WINPG.CFG", "invdet.pgl"). The host translates such names to paths of this
// machine through a drive table and opens them with the standard library.
//
// Drive table: Z: is the file-system root; C: is a per-user folder
// (POGGLETS_DRIVE_C, else $XDG_DATA_HOME/pogglets/c, else
// ~/.local/share/pogglets/c); any other letter L comes from POGGLETS_DRIVE_<L>
// and is unknown without it. A name without a drive is relative to the current
// folder ("\..." without a drive is taken from Z:). Backslashes and slashes both
// separate components. Each component that exists is matched exactly first,
// then without regard to letter case; the first component that matches nothing
// and everything after it are kept as written (so new files can be made).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

// The local path for a Windows-style name; empty when the drive is unknown.
std::string host_path(std::string_view name);
// The folder that a drive letter stands for, or empty when it is unknown.
std::string host_drive_root(char letter);

// The Windows-style name of a local path through the drive table: the drive
// whose folder is the longest prefix of the absolute path wins ("/media/disc"
// is "Z:\media\disc" unless a drive stands for a folder nearer to it). No
// trailing backslash except after a bare drive ("Z:\").
std::string host_drive_form(std::string_view local);

// Gives the file the same execute permission as from (a copied program
// stays a program); false when either cannot be reached.
bool host_copy_execute_permission(std::string_view from, std::string_view to);

std::FILE* host_fopen(std::string_view name, const char* mode);
// Size of a regular file in bytes, or -1 when it does not exist.
std::int64_t host_file_size(std::string_view name);
bool host_file_exists(std::string_view name);
// Makes a folder and its parents (installer, tests); returns true when it exists.
bool host_make_folder(std::string_view name);
// Renames a file over another one (replacing it in one step); true on success.
bool host_replace_file(std::string_view from, std::string_view to);
