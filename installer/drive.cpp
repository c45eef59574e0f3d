/*
 * Keeps a DOS-style current drive and a folder for each drive in static state, and resolves names
 * against them. drive_full is the centre: the folder and file functions first turn their name into
 * an absolute drive form with it, then let the host translate that. The state is filled on first
 * use through start, or afresh by drive_reset.
 */
#include "installer/drive.h"

#include <array>
#include <cctype>
#include <filesystem>
#include <system_error>
#include <vector>

#include "host/host_file.h"

namespace fs = std::filesystem;

namespace {

int current_drive = 26;
// Indexed by drive number from 1, so entry 0 is never looked up.
std::array<std::string, 27> drive_folder;  // per drive: "\..." (at least "\")
bool started = false;

void start() {
    if (started) return;
    drive_reset();
}

char letter_of(int drive) { return static_cast<char>('A' + drive - 1); }

}  // namespace

void drive_reset() {
    started = true;
    for (std::string& f : drive_folder) f = "\\";
    std::error_code ec;
    // The shortest usable form is three characters, such as "C:\". "C:\GAMES" gives drive 3 and
    // folder "\GAMES"; anything shorter falls back to drive 26, Z.
    const std::string cwd = host_drive_form(fs::current_path(ec).string());
    if (cwd.size() >= 3) {
        current_drive = std::toupper(static_cast<unsigned char>(cwd[0])) - 'A' + 1;
        drive_folder[static_cast<std::size_t>(current_drive)] = cwd.substr(2);
    } else {
        current_drive = 26;
    }
}

int _getdrive() {
    start();
    return current_drive;
}

int _chdrive(int drive) {
    start();
    if (drive < 1 || drive > 26) return -1;
    if (host_drive_root(letter_of(drive)).empty()) return -1;
    current_drive = drive;
    return _getdrive() == drive ? 1 : -1;
}

std::string drive_getcwd() {
    start();
    return std::string(1, letter_of(current_drive)) + ":" + drive_folder[static_cast<std::size_t>(current_drive)];
}

std::string drive_full(std::string_view name) {
    start();
    int drive = current_drive;
    std::string_view rest = name;
    // Without a letter and colon the name belongs to the current drive.
    if (rest.size() >= 2 && std::isalpha(static_cast<unsigned char>(rest[0])) && rest[1] == ':') {
        drive = std::toupper(static_cast<unsigned char>(rest[0])) - 'A' + 1;
        rest.remove_prefix(2);
    }
    if (host_drive_root(letter_of(drive)).empty()) return {};
    std::string joined;
    if (!rest.empty() && (rest[0] == '\\' || rest[0] == '/')) {
        joined = std::string(rest);
    } else {
        // When the folder is the root this doubles the separator, which does no harm because the
        // split below drops empty components.
        joined = drive_folder[static_cast<std::size_t>(drive)] + "\\" + std::string(rest);
    }
    std::vector<std::string> parts;
    std::string cur;
    for (std::size_t i = 0; i <= joined.size(); ++i) {
        // A separator is imagined past the end so that the last component is flushed too. With
        // folder "\GAMES", the name "..\DEMO\.\A" leaves the parts DEMO and A.
        const char c = i < joined.size() ? joined[i] : '\\';
        if (c == '\\' || c == '/') {
            if (cur == "..") {
                if (!parts.empty()) parts.pop_back();
            } else if (!cur.empty() && cur != ".") {
                parts.push_back(cur);
            }
            cur.clear();
        } else {
            cur.push_back(c);
        }
    }
    std::string out = std::string(1, letter_of(drive)) + ":";
    for (const std::string& p : parts) out += "\\" + p;
    // A root has no parts to bring a backslash, so it gets its own: "C:\", not "C:".
    if (parts.empty()) out += "\\";
    return out;
}

bool drive_chdir(std::string_view name) {
    const std::string full = drive_full(name);
    if (full.empty()) return false;
    const std::string local = host_path(full);
    std::error_code ec;
    if (local.empty() || !fs::is_directory(local, ec)) return false;
    // drive_full writes the letter in upper case, so this index stays within 1 to 26.
    const int drive = full[0] - 'A' + 1;
    // Only that drive's folder changes: "D:\X" given while C is current leaves C current. _chdrive
    // does the switching.
    drive_folder[static_cast<std::size_t>(drive)] = full.substr(2);
    return true;
}

bool drive_mkdir(std::string_view name) {
    const std::string full = drive_full(name);
    if (full.empty()) return false;
    const std::string local = host_path(full);
    if (local.empty()) return false;
    std::error_code ec;
    // create_directory reports an existing folder as false without setting an error, so both
    // results are tested.
    return fs::create_directory(local, ec) && !ec;
}

std::FILE* drive_fopen(std::string_view name, const char* mode) {
    const std::string full = drive_full(name);
    if (full.empty()) return nullptr;
    return host_fopen(full, mode);
}
