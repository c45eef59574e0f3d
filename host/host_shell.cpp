/*
 * Turns bracketed command texts into freedesktop menu files on disk. A call goes through
 * current(), which picks a backend on first use and keeps it; the desktop backend parses the text,
 * checks the name and writes the files. The current group is the state that ties commands
 * together: CreateGroup or ShowGroup sets it, AddItem needs it, and connect and disconnect clear
 * it. Connect has to come before execute, because it fills in folders that were left empty.
 */
#include "host/host_shell.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "host/host.h"
#include "host/host_file.h"

namespace fs = std::filesystem;

namespace {

// Null until the first call needs it, and again after host_shell_set_backend is given null;
// current() then chooses anew.
std::unique_ptr<HostShellBackend> backend;

// A lower-case name of letters, digits and dashes for file names.
std::string slug(const std::string& s) {
    // A run of other characters becomes one dash, and none is kept at either end: " My  Games!"
    // gives "my-games". Names that differ only in case or punctuation therefore share a slug, and
    // with it their files.
    std::string out;
    for (unsigned char c : s) {
        // Bytes of 128 and up count as separators, so the result is plain ASCII in whatever locale
        // isalnum runs.
        if (std::isalnum(c) && c < 128) {
            out.push_back(static_cast<char>(std::tolower(c)));
        } else if (!out.empty() && out.back() != '-') {
            out.push_back('-');
        }
    }
    while (!out.empty() && out.back() == '-') out.pop_back();
    // A name with no ASCII letter or digit still needs a file name, hence the fixed word.
    return out.empty() ? "group" : out;
}

// A value of type string or localestring in a desktop entry.
std::string entry_string(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            default: out.push_back(c);
        }
    }
    // Readers of desktop entries drop blanks after the equals sign, so a leading space has to be
    // written as an escape. One is enough: the spaces after it are no longer leading.
    if (!out.empty() && out[0] == ' ') out = "\\s" + out.substr(1);
    return out;
}

// One argument of an Exec key: quoted, with the characters the quoting
// reserves escaped, and percent signs doubled (they start field codes).
std::string exec_arg(const std::string& s) {
    // The result is still a raw value. add_item passes it through entry_string as well, so a
    // dollar sign becomes backslash-dollar here and two backslashes and a dollar in the file; the
    // reader undoes the two layers in reverse order.
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') out.push_back('\\');
        if (c == '%') out.push_back('%');
        out.push_back(c);
    }
    return out + "\"";
}

std::string xml_text(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out.push_back(c);
        }
    }
    return out;
}

// Writes to a temporary neighbour and renames it over the target, so that a failed write leaves an
// earlier file as it was. The neighbour is in the same folder because a rename does not work
// across file systems.
bool write_text(const fs::path& path, const std::string& text) {
    std::error_code ec;
    // The error is not looked at here: if the folder is still missing, fopen fails and reports it.
    fs::create_directories(path.parent_path(), ec);
    const fs::path tmp = path.string() + ".new";
    std::FILE* f = std::fopen(tmp.c_str(), "w");
    if (!f) return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose stands first so that the file is closed even after a short write; it also reports
    // errors that show only when buffered data is flushed.
    ok = std::fclose(f) == 0 && ok;
    // A rename that succeeds clears ec, including an error left by create_directories, so the test
    // below sees the rename's result alone.
    if (ok) fs::rename(tmp, path, ec);
    if (!ok || ec) {
        fs::remove(tmp, ec);
        return false;
    }
    return true;
}

// A command: [Name(arg,arg,...)] with quoted or bare arguments. False when the
// text is not exactly one such command.
bool parse_command(const std::string& text, std::string& name, std::vector<std::string>& args) {
    // Four characters is the shortest shape with both pairs of brackets. It also keeps body at two
    // characters or more, which body.back() relies on.
    if (text.size() < 4 || text.front() != '[' || text.back() != ']') return false;
    const std::string body = text.substr(1, text.size() - 2);
    const std::size_t open = body.find('(');
    if (open == std::string::npos || body.back() != ')') return false;
    name = body.substr(0, open);
    for (char c : name)
        if (!std::isalpha(static_cast<unsigned char>(c))) return false;
    // The last character is a closing bracket and so lies after open; the length cannot go below
    // zero.
    const std::string inner = body.substr(open + 1, body.size() - open - 2);
    args.clear();
    std::string cur;
    bool quoted = false, was_quoted = false;
    // Runs one step past the end with a made-up comma, so the last argument is stored by the same
    // branch as the others. Inside an unclosed quote that comma is taken as text, and the check
    // after the loop refuses the command.
    for (std::size_t i = 0; i <= inner.size(); ++i) {
        const char c = i < inner.size() ? inner[i] : ',';
        // Control characters are refused even inside quotes, so a line break can't reach a name or
        // path through a command.
        if (static_cast<unsigned char>(c) < 0x20) return false;
        if (quoted) {
            if (c == '"') {
                quoted = false;
            } else {
                cur.push_back(c);
            }
        } else if (c == '"') {
            // A quote must be the first character of its argument; even a space before it refuses
            // the command. Within quotes, commas and brackets are plain text and there is no
            // escape for a quote.
            if (was_quoted || !cur.empty()) return false;
            quoted = was_quoted = true;
        } else if (c == ',') {
            // Only bare arguments are trimmed; quoted ones keep their spaces. The list "A,B", My
            // Game gives the two arguments A,B and My Game.
            if (!was_quoted) {
                while (!cur.empty() && cur.back() == ' ') cur.pop_back();
                std::size_t b = 0;
                while (b < cur.size() && cur[b] == ' ') ++b;
                cur = cur.substr(b);
            }
            args.push_back(cur);
            cur.clear();
            was_quoted = false;
        } else if (c == '(' || c == ')' || c == '[' || c == ']') {
            return false;
        } else if (!(was_quoted && c == ' ')) {
            // After a closing quote only spaces may follow until the comma; they are skipped and
            // other text is refused.
            if (was_quoted) return false;
            cur.push_back(c);
        }
    }
    if (quoted) return false;
    // Empty brackets mean no arguments, but the made-up comma has stored one empty string. A
    // quoted empty argument leaves inner non-empty and is kept.
    if (args.size() == 1 && args[0].empty() && inner.empty()) args.clear();
    return true;
}

class DesktopShell final : public HostShellBackend {
public:
    DesktopShell(std::string data, std::string config) : data_(std::move(data)), config_(std::move(config)) {}

    bool connect() override {
        // Folders given to the constructor win over the environment. A folder found here is
        // stored, so a later connect does not look again. A relative XDG path is ignored, as the
        // XDG rules ask.
        if (data_.empty()) {
            if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x && x[0] == '/') {
                data_ = x;
            } else if (const char* h = std::getenv("HOME"); h && *h) {
                data_ = std::string(h) + "/.local/share";
            }
        }
        if (config_.empty()) {
            if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x && x[0] == '/') {
                config_ = x;
            } else if (const char* h = std::getenv("HOME"); h && *h) {
                config_ = std::string(h) + "/.config";
            }
        }
        group_.clear();
        return !data_.empty() && !config_.empty();
    }

    bool execute(const std::string& command) override {
        std::string name;
        std::vector<std::string> args;
        if (!parse_command(command, name, args)) {
            host_log("shell: refused %s", command.c_str());
            return false;
        }
        if (name == "CreateGroup" && !args.empty() && !args[0].empty()) return create_group(args[0]);
        if (name == "ShowGroup" && !args.empty()) {
            // The test goes by slug, so a group made in an earlier run is found by its file on
            // disk.
            if (!fs::exists(directory_file(args[0]))) return false;
            group_ = args[0];
            return true;
        }
        if (name == "AddItem" && !args.empty() && !group_.empty()) return add_item(args);
        host_log("shell: cannot do %s", command.c_str());
        return false;
    }

    void disconnect() override { group_.clear(); }

private:
    fs::path directory_file(const std::string& group) const {
        return fs::path(data_) / "desktop-directories" / ("pogglets-" + slug(group) + ".directory");
    }
    // The link between a group's menu and its items: the menu includes this category and the items
    // carry it. "My Games" gives X-Pogglets-my_games in both, so a change here parts existing
    // items from their menus.
    std::string category(const std::string& group) const {
        std::string s = slug(group);
        for (char& c : s)
            if (c == '-') c = '_';
        return "X-Pogglets-" + s;
    }

    bool create_group(const std::string& group) {
        const std::string id = "pogglets-" + slug(group);
        const std::string directory = "[Desktop Entry]\nType=Directory\nName=" + entry_string(group) + "\n";
        const std::string menu =
            "<Menu>\n"
            "  <Name>Applications</Name>\n"
            "  <Menu>\n"
            "    <Name>" + xml_text(group) + "</Name>\n"
            "    <Directory>" + id + ".directory</Directory>\n"
            "    <Include>\n"
            "      <Category>" + category(group) + "</Category>\n"
            "    </Include>\n"
            "  </Menu>\n"
            "</Menu>\n";
        // The directory entry goes first because the menu refers to it by name. The group becomes
        // current only when both files are written; after a failure the earlier one stays current.
        if (!write_text(directory_file(group), directory)) return false;
        if (!write_text(fs::path(config_) / "menus" / "applications-merged" / (id + ".menu"), menu)) return false;
        group_ = group;
        host_log("shell: group %s", group.c_str());
        return true;
    }

    // Takes the path and an optional title; further arguments are ignored. The file name stands in
    // for a missing or empty title.
    bool add_item(const std::vector<std::string>& args) {
        const std::string local = host_path(args[0]);
        if (local.empty()) return false;
        const fs::path file = fs::absolute(fs::path(local)).lexically_normal();
        std::string title = args.size() > 1 && !args[1].empty() ? args[1] : file.filename().string();
        struct stat st {};
        // A regular file with an execute bit for anyone is started directly. Other paths, missing
        // ones included, are handed to xdg-open, which picks the program for them.
        const bool program = ::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0111) != 0;
        const std::string exec = program ? exec_arg(file.string()) : "xdg-open " + exec_arg(file.string());
        const std::string entry = "[Desktop Entry]\nType=Application\nName=" + entry_string(title) +
                                  "\nExec=" + entry_string(exec) + "\nPath=" +
                                  entry_string(file.parent_path().string()) +
                                  "\nTerminal=false\nCategories=" + category(group_) + ";\n";
        // Named after the group and the file, not the title, so adding the same file again
        // replaces its entry even under a new title.
        const fs::path out = fs::path(data_) / "applications" /
                             ("pogglets-" + slug(group_) + "-" + slug(file.filename().string()) + ".desktop");
        if (!write_text(out, entry)) return false;
        host_log("shell: item %s", out.c_str());
        return true;
    }

    std::string data_;
    std::string config_;
    std::string group_;
};

class UnavailableShell final : public HostShellBackend {
public:
    bool connect() override { return false; }
    bool execute(const std::string&) override { return false; }
    void disconnect() override {}
};

HostShellBackend& current() {
    if (!backend) {
        const char* s = host_setting("SHELL");
        if (s && std::strcmp(s, "unavailable") == 0) {
            backend = std::make_unique<UnavailableShell>();
        } else {
            backend = host_shell_desktop("", "");
        }
    }
    return *backend;
}

}  // namespace

std::unique_ptr<HostShellBackend> host_shell_desktop(const std::string& data_home, const std::string& config_home) {
    return std::make_unique<DesktopShell>(data_home, config_home);
}

bool host_shell_connect() { return current().connect(); }
bool host_shell_execute(const std::string& command) { return current().execute(command); }
void host_shell_disconnect() { current().disconnect(); }
// The old backend is destroyed without a disconnect call.
void host_shell_set_backend(std::unique_ptr<HostShellBackend> b) { backend = std::move(b); }
