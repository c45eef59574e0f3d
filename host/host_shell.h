// The desktop shell's program groups. The installer sends the command texts
// of the old program-manager language, one bracketed command per execute:
//
//   [CreateGroup("name")]   make the group (or keep it) and make it current
//   [ShowGroup("name")]     make an existing group current
//   [AddItem("path",name,...)]  add an item for a file to the current group
//
// Backends: "desktop" (the default) writes freedesktop menu files under the
// user's XDG folders: a desktop-directories/pogglets-<group>.directory entry,
// a menus/applications-merged/pogglets-<group>.menu file placing the group in
// the applications menu, and one applications/pogglets-<group>-<item>.desktop
// entry per item (started in the item's folder). "unavailable" (the setting
// POGGLETS_SHELL=unavailable) has no shell to connect to. Tests install a
// backend of their own.
#pragma once

#include <memory>
#include <string>

class HostShellBackend {
public:
    virtual ~HostShellBackend() = default;
    virtual bool connect() = 0;
    virtual bool execute(const std::string& command) = 0;
    virtual void disconnect() = 0;
};

// Connects to the shell; false when there is none.
bool host_shell_connect();
// Sends one command; false when the shell refused it or it failed.
bool host_shell_execute(const std::string& command);
void host_shell_disconnect();

// Replaces the backend (tests); null goes back to the one the settings name.
void host_shell_set_backend(std::unique_ptr<HostShellBackend> backend);
// The desktop backend writing under the given data and config folders (empty:
// $XDG_DATA_HOME or ~/.local/share, $XDG_CONFIG_HOME or ~/.config).
std::unique_ptr<HostShellBackend> host_shell_desktop(const std::string& data_home, const std::string& config_home);
