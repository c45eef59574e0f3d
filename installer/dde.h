// The menu group of the installed game: the program-manager commands sent to
// the desktop shell as the last step of an install.
#pragma once

#include <string>

#include "installer/script.h"

// The whole step: connects, makes the group (entry 0 of the list), adds one
// item per pair after it (item path, the rest of its arguments) and
// disconnects. Item paths starting with "#" are in source, others in
// installdir (both without a trailing backslash). 1 when the shell was
// reached, 0 otherwise; the items' results are not looked at.
int DDE_install_startmenu(const std::string& source, const std::string& installdir, const ScriptList& group);

int DDE_init_connection();
void DDE_deinit_connection();
// One command; 1 when the shell took it.
int DDE_send_message(const std::string& command);
// Creates the group, or shows it when that fails; always 1.
int DDE_create_program_group(const char* name);
// Adds one item; 0 without sending when the command would be too long or its
// rest could change the command (brackets, parentheses, quotes or control
// characters), or the path holds quotes or control characters.
int DDE_create_file_in_group(const std::string& path, const char* rest);

// The longest command sent.
constexpr std::size_t dde_command_max = 255;
