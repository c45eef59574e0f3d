// Drives and current folders the DOS way, on top of the host's drive table:
// a current drive, and a current folder on each drive, kept here. The
// process's own folder never changes; every name is made absolute in drive
// form ("C:\GAMES\POGGLETS") before the host translates it.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

// Takes the current drive and folder from the process's folder (at start and
// in tests); the other drives start at their roots.
void drive_reset();

// The current drive, A = 1.
int _getdrive();
// Makes drive number current (A = 1) when the host knows it, then reads the
// current drive back: 1 when it matches, -1 otherwise.
int _chdrive(int drive);

// The current folder of the current drive, "X:\..." (no trailing backslash
// except at the root).
std::string drive_getcwd();
// The absolute drive form of a name: "X:\a\b" as it is, "X:a" on drive X's
// current folder, "\a" on the current drive, "a" in the current folder. "."
// and ".." are resolved by their text and stop at the drive's root. Empty
// when the drive is unknown.
std::string drive_full(std::string_view name);

// Changes the current folder of the drive the name is on; false when it is
// not a folder (the drive stays as it was).
bool drive_chdir(std::string_view name);
// Creates one folder (its parent must exist); false when it already exists
// or cannot be made.
bool drive_mkdir(std::string_view name);
// Opens a file; a folder is never opened as a file.
std::FILE* drive_fopen(std::string_view name, const char* mode);
