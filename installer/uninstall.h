// The two files an install leaves behind: the uninstall information in the
// Windows folder, listing what was installed, and the data-path file
// "pogglets.pgl" in the install folder, which tells the games where the
// medium (their data) is.
#pragma once

#include <string>

// The Windows folder: the "windir" variable, else a per-user folder
// ($XDG_DATA_HOME/pogglets/windows, made on demand), in drive form; empty
// when neither is available.
std::string uninstall_windows_folder();

// Writes the uninstall information for the install folder (with or without a
// trailing backslash): 1, or 0 when it cannot be created or written in full.
int uninstall_write(const std::string& installdir);

// Writes "pogglets.pgl" into the install folder holding the source folder's
// text (both without a trailing backslash); 1, or 0 after saying why.
int app_install_specific(const std::string& source, const std::string& installdir);
