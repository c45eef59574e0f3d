/*
 * Builds the start-menu group by sending bracketed text commands to the desktop shell.
 * DDE_install_startmenu runs the sequence; the group and item functions both send through
 * DDE_send_message, which refuses unless DDE_init_connection has set the shared connected flag.
 */
#include "installer/dde.h"

#include <cstring>

#include "host/host_setup.h"
#include "host/host_shell.h"

namespace {

bool connected = false;

bool has_control(const std::string& s) {
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7F) return true;
    return false;
}

}  // namespace

int DDE_init_connection() {
    connected = host_shell_connect();
    return connected ? 1 : 0;
}

void DDE_deinit_connection() {
    if (connected) host_shell_disconnect();
    connected = false;
}

int DDE_send_message(const std::string& command) {
    if (!connected || command.size() > dde_command_max) return 0;
    const bool ok = host_shell_execute(command);
    host_setup_note("shell " + command + (ok ? " -> ok" : " -> failed"));
    return ok ? 1 : 0;
}

int DDE_create_program_group(const char* name) {
    const std::string n = name;
    // The name goes between quotes, so a quote inside it would end the argument early; such a name
    // is skipped and still answers 1.
    if (has_control(n) || n.find('"') != std::string::npos) return 1;
    if (!DDE_send_message("[CreateGroup(\"" + n + "\")]")) DDE_send_message("[ShowGroup(\"" + n + "\")]");
    return 1;
}

int DDE_create_file_in_group(const std::string& path, const char* rest) {
    const std::string r = rest;
    // The path sits inside quotes and may hold brackets. The rest is pasted in bare, where a
    // bracket or parenthesis could close the command early.
    if (has_control(path) || path.find('"') != std::string::npos || has_control(r) ||
        r.find_first_of("[]()\"") != std::string::npos) {
        host_setup_note("shell item refused: " + path);
        return 0;
    }
    const std::string command = "[AddItem(\"" + path + "\"," + r + ")]";
    // DDE_send_message applies the same limit without a word; testing here leaves a note in the
    // log.
    if (command.size() > dde_command_max) {
        host_setup_note("shell item too long: " + path);
        return 0;
    }
    return DDE_send_message(command);
}

int DDE_install_startmenu(const std::string& source, const std::string& installdir, const ScriptList& group) {
    // Without a group name there is nothing to make.
    if (group.empty() || !group[0]) return 0;
    if (!DDE_init_connection()) {
        host_setup_note("shell unavailable");
        return 0;
    }
    DDE_create_program_group(group[0]);
    // Pairs start after the group name. The loop stops at the end mark, and a last item without
    // its partner is dropped.
    for (std::size_t i = 1; i + 1 < group.size() && group[i] && group[i + 1]; i += 2) {
        const char* item = group[i];
        const bool on_medium = item[0] == '#';
        // With installdir "C:\G" and source "D:", "A.EXE" becomes "C:\G\A.EXE" and "#A.EXE"
        // becomes "D:\A.EXE".
        const std::string path = (on_medium ? source : installdir) + "\\" + (on_medium ? item + 1 : item);
        DDE_create_file_in_group(path, group[i + 1]);
    }
    DDE_deinit_connection();
    return 1;
}
