// The setup script "setup.pgl": every product-specific text of the installer
// (window title, message-box caption, read-me, default folder, source
// subfolder, uninstall file name, the file list, the menu group and the
// uninstall lists).
//
// The file is text, stored plain (its first byte is "#", a comment) or with
// every byte inverted. Outside strings, "#" starts a comment to the end of its
// line, "." is an end mark and every other byte is ignored; a string runs from
// one double quote to the next and has no escapes. Eleven items follow in a
// fixed order: a string item takes one string, a list takes strings up to and
// including the next end mark.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// A list: its strings in order, then a null entry for its end mark.
using ScriptList = std::vector<const char*>;

// The most strings a list holds (its array has room for one more, the end).
constexpr std::size_t script_list_max = 1023;

struct SetupScript {
    SetupScript() = default;
    SetupScript(SetupScript&&) = default;
    SetupScript& operator=(SetupScript&&) = default;
    // The items point into the buffer, so a copy would point into the original.
    SetupScript(const SetupScript&) = delete;
    SetupScript& operator=(const SetupScript&) = delete;

    std::vector<char> buffer;  // the whole file, terminated; the items point into it
    const char* app_mainwindow_title = nullptr;
    const char* app_messageboxh = nullptr;
    ScriptList app_readme;
    ScriptList app_directx_readme;
    const char* app_default_directory = nullptr;
    const char* app_installfiledir = nullptr;
    const char* app_inifile = nullptr;
    ScriptList app_filelist;
    ScriptList app_program_group;
    ScriptList app_wildcard_dels;
    ScriptList app_directory_dels;
};

// The script the installer runs on.
extern SetupScript app_script;

// Reads the named script (a Windows-style name, through the host's drive
// table) into app_script. 1 when it was read and its items are usable; 0 when
// it cannot be opened or read, is empty, or is refused (see script_parse).
int read_script(const char* name);

// Parses a script held in bytes into out (which keeps its own copy). False
// when the script is refused: empty; a list of more than script_list_max
// strings; an end mark where the title, caption, default folder, source
// subfolder or uninstall file name belongs; an uninstall file name that is
// not a bare file name; a source subfolder that leaves the medium; or a file-list, wildcard or folder entry that would
// reach outside the install folder or the medium (script_relative_ok).
bool script_parse(const char* data, std::size_t size, SetupScript& out);

// From pos (within [pos, end)), the next token: skips blanks, comments and
// other bytes; at an end mark sets text to null; at a string sets text to its
// first character and overwrites the closing quote with a terminator. Returns
// the position after the token. At the end of the buffer (also inside an
// unclosed string or comment) the token is an end mark and end is returned.
char* get_string(char* pos, char* end, const char** text);

// True for a name relative to a folder that stays inside it: no drive form
// (":"), no leading separator, no component "." or ".." (either separator
// counts), no control characters. An empty text is allowed when empty_ok.
bool script_relative_ok(const std::string& name, bool empty_ok);
