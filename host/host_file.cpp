/*
 * Turns names with drive letters and backslashes into paths of this machine and back, and runs
 * small file operations on the result. host_path is the centre: it takes a base folder from
 * host_drive_root and adds the name's components one by one, looking them up on disk. The file
 * operations pass their names through it first and give up when the answer is empty.
 * host_drive_form goes the other way, comparing a path with the drives' folders.
 */
#include "host/host_file.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "host/host.h"

namespace fs = std::filesystem;

namespace {

bool same_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// Empty components vanish, so doubled, leading and trailing separators do not count: "\A\\B\"
// gives A and B.
std::vector<std::string> split_components(std::string_view s) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (c == '\\' || c == '/') {
            if (!cur.empty()) out.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(c);
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

// Appends one component to base, matching an existing entry exactly, then
// without regard to case. Returns false when nothing matched (the component is
// appended as written).
bool append_matched(fs::path& base, const std::string& component) {
    std::error_code ec;
    fs::path exact = base / component;
    if (fs::exists(fs::symlink_status(exact, ec))) {
        base = exact;
        return true;
    }
    std::vector<std::string> matches;
    // An empty base means the current folder, which the iterator needs spelled as ".". A folder
    // that cannot be opened ends the loop through ec and yields no match.
    for (fs::directory_iterator it(base.empty() ? fs::path(".") : base, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (same_ignoring_case(name, component)) matches.push_back(name);
    }
    if (matches.empty()) {
        base = exact;
        return false;
    }
    // Folder order is unspecified, so sorting makes the choice repeatable: of "Load.pgl" and
    // "load.pgl" the first wins, as capitals sort lower.
    std::sort(matches.begin(), matches.end());
    base /= matches.front();
    return true;
}

}  // namespace

std::string host_drive_root(char letter) {
    const char up = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    if (up < 'A' || up > 'Z') return {};
    char name[] = "DRIVE_X";
    name[6] = up;
    if (const char* v = host_setting(name); v && *v) return v;
    if (up == 'Z') return "/";
    if (up == 'C') {
        fs::path p;
        if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) {
            p = fs::path(x) / "pogglets" / "c";
        } else if (const char* h = std::getenv("HOME"); h && *h) {
            p = fs::path(h) / ".local" / "share" / "pogglets" / "c";
        } else {
            return {};
        }
        std::error_code ec;
        fs::create_directories(p, ec);
        return p.string();
    }
    return {};
}

std::string host_path(std::string_view name) {
    fs::path base;
    std::string_view rest = name;
    if (rest.size() >= 2 && std::isalpha(static_cast<unsigned char>(rest[0])) && rest[1] == ':') {
        const std::string root = host_drive_root(rest[0]);
        if (root.empty()) return {};
        base = root;
        // Once "C:" is cut off, a leading separator has no effect, so "C:X" and "C:\X" name the
        // same file.
        rest.remove_prefix(2);
    } else if (!rest.empty() && (rest[0] == '\\' || rest[0] == '/')) {
        base = host_drive_root('Z');
    }
    bool matching = true;
    for (const std::string& c : split_components(rest)) {
        if (c == ".") {
            if (base.empty()) base = ".";
            continue;
        }
        if (c == "..") {
            // Kept in the path rather than resolved here, so that the file system applies it after
            // following any links.
            base /= "..";
            continue;
        }
        if (matching) {
            matching = append_matched(base, c);
        } else {
            base /= c;
        }
    }
    // An empty name ends up as the current folder, not as an error.
    if (base.empty()) base = ".";
    return base.string();
}

std::string host_drive_form(std::string_view local) {
    std::error_code ec;
    const fs::path abs = fs::absolute(fs::path(local), ec).lexically_normal();
    std::string best_rest;
    char best = 0;
    std::size_t best_len = 0;
    for (char l = 'A'; l <= 'Z'; ++l) {
        char name[] = "DRIVE_X";
        name[6] = l;
        const char* v = host_setting(name);
        if (l != 'Z' && l != 'C' && !(v && *v)) continue;
        const std::string root = host_drive_root(l);
        if (root.empty()) continue;
        const fs::path r = fs::absolute(fs::path(root), ec).lexically_normal();
        std::string rs = r.string();
        while (rs.size() > 1 && rs.back() == '/') rs.pop_back();
        const std::string as = abs.string();
        // The character after the prefix must be a slash or the end, so "/media/disc" does not
        // claim "/media/disc2".
        const bool inside = rs == "/" ? !as.empty() && as[0] == '/'
                                      : as.compare(0, rs.size(), rs) == 0 && (as.size() == rs.size() || as[rs.size()] == '/');
        if (!inside) continue;
        // The root counts as length 0 so that substr keeps its slash. With D on "/media/disc", the
        // path "/media/disc/a.txt" gives length 11, the rest "/a.txt" and the result "D:\a.txt".
        const std::size_t len = rs == "/" ? 0 : rs.size();
        if (best && len <= best_len) continue;
        best = l;
        best_len = len;
        best_rest = as.substr(len);
    }
    if (!best) return {};
    std::string out = std::string(1, best) + ":";
    for (char c : best_rest) out.push_back(c == '/' ? '\\' : c);
    while (out.size() > 3 && out.back() == '\\') out.pop_back();
    if (out.size() == 2) out.push_back('\\');
    return out;
}

bool host_copy_execute_permission(std::string_view from, std::string_view to) {
    const std::string a = host_path(from), b = host_path(to);
    if (a.empty() || b.empty()) return false;
    std::error_code ec;
    const fs::perms src = fs::status(a, ec).permissions();
    if (ec) return false;
    fs::perms dst = fs::status(b, ec).permissions();
    if (ec) return false;
    const fs::perms exec = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    // Starts from no execute bits, so that bits the source lacks go away too. A source of 0755 and
    // a copy of 0640 give 0750: others cannot read the copy, so they may not run it.
    dst &= ~exec;
    // Execute wherever the copy may be read and the original may be run.
    if ((src & fs::perms::owner_exec) != fs::perms::none) dst |= fs::perms::owner_exec;
    if ((src & fs::perms::group_exec) != fs::perms::none && (dst & fs::perms::group_read) != fs::perms::none)
        dst |= fs::perms::group_exec;
    if ((src & fs::perms::others_exec) != fs::perms::none && (dst & fs::perms::others_read) != fs::perms::none)
        dst |= fs::perms::others_exec;
    fs::permissions(b, dst, ec);
    return !ec;
}

std::FILE* host_fopen(std::string_view name, const char* mode) {
    const std::string p = host_path(name);
    if (p.empty()) return nullptr;
    std::error_code ec;
    // On Linux, fopen succeeds in opening a folder for reading, so folders are refused here.
    if (fs::is_directory(p, ec)) return nullptr;
    return std::fopen(p.c_str(), mode);
}

std::int64_t host_file_size(std::string_view name) {
    const std::string p = host_path(name);
    if (p.empty()) return -1;
    std::error_code ec;
    if (!fs::is_regular_file(p, ec)) return -1;
    const auto size = fs::file_size(p, ec);
    if (ec) return -1;
    return static_cast<std::int64_t>(size);
}

bool host_file_exists(std::string_view name) { return host_file_size(name) >= 0; }

bool host_make_folder(std::string_view name) {
    const std::string p = host_path(name);
    if (p.empty()) return false;
    std::error_code ec;
    fs::create_directories(p, ec);
    // create_directories answers false for a folder that was already there, so the disk is asked
    // instead.
    return fs::is_directory(p, ec);
}

// When to exists in another letter case, host_path finds that file, so it is the one replaced and
// its spelling stays. A rename across file systems fails.
bool host_replace_file(std::string_view from, std::string_view to) {
    const std::string a = host_path(from), b = host_path(to);
    if (a.empty() || b.empty()) return false;
    std::error_code ec;
    fs::rename(a, b, ec);
    return !ec;
}
