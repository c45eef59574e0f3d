/*
 * Writes the record needed to remove the games and the file that points back to the medium.
 * uninstall_write produces plain lines: a bracketed title, the program group, then three lists
 * that each end with a "." line, namely installed files, wildcard deletions and folders. It walks
 * the file list by the same rules as install_files, so the recorded paths match the copied ones.
 */
#include "installer/uninstall.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "host/host_box.h"
#include "host/host_file.h"
#include "installer/drive.h"
#include "installer/script.h"
#include "installer/setup.h"

namespace fs = std::filesystem;

std::string uninstall_windows_folder() {
    // A value starting with "/" is a host path and is converted to drive form; any other value is
    // used as it stands.
    if (const char* w = std::getenv("windir"); w && *w) return w[0] == '/' ? host_drive_form(w) : std::string(w);
    fs::path p;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) {
        p = fs::path(x) / "pogglets" / "windows";
    } else if (const char* h = std::getenv("HOME"); h && *h) {
        p = fs::path(h) / ".local" / "share" / "pogglets" / "windows";
    } else {
        return {};
    }
    std::error_code ec;
    // The error is not examined here; if the folder can't be made, opening the record in it fails
    // later and uninstall_write returns 0.
    fs::create_directories(p, ec);
    return host_drive_form(p.string());
}

namespace {

bool put(std::FILE* f, const std::string& line) { return std::fwrite(line.data(), 1, line.size(), f) == line.size(); }

bool is_sep(char c) { return c == '\\' || c == '/'; }

}  // namespace

int uninstall_write(const std::string& installdir) {
    std::string windows = uninstall_windows_folder();
    if (windows.empty()) return 0;
    strip_backslash(windows);
    const std::string path = windows + "\\" + app_script.app_inifile;
    if (path.size() > setup_path_max) return 0;
    std::FILE* f = drive_fopen(path, "w");
    if (!f) return 0;
    std::string folder = installdir;
    strip_backslash(folder);
    // Without a group an empty line is written, so the file list still starts on the third line.
    const char* group = !app_script.app_program_group.empty() && app_script.app_program_group[0]
                            ? app_script.app_program_group[0]
                            : "";
    bool ok = put(f, "[" + std::string(app_script.app_inifile) + "]\n" + group + "\n");
    std::string sub;
    for (const char* e : app_script.app_filelist) {
        if (!e) break;
        if (e[0] == '#') {
            sub = setup_dest_subfolder(e);
            continue;
        }
        const std::size_t n = std::strlen(e);
        if (n == 0 || is_sep(e[n - 1])) continue;
        // With folder "C:\pog", the entry "#data" followed by "gfx\a.dat" is recorded as
        // "C:\pog\data\a.dat".
        std::string dir = folder + (sub.empty() ? std::string() : "\\" + sub);
        strip_backslash(dir);
        ok = ok && put(f, dir + "\\" + setup_entry_name(e) + "\n");
    }
    ok = ok && put(f, ".\n");
    for (const char* e : app_script.app_wildcard_dels) {
        if (!e) break;
        ok = ok && put(f, folder + "\\" + e + "\n");
    }
    ok = ok && put(f, ".\n");
    for (const char* e : app_script.app_directory_dels) {
        if (!e) break;
        ok = ok && put(f, folder + "\\" + e + "\n");
    }
    // The install folder itself comes last, after the folders inside it.
    ok = ok && put(f, folder + "\\\n") && put(f, ".\n");
    // fflush and fclose stand first in their tests so that they run even after an earlier failure.
    ok = std::fflush(f) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    return ok ? 1 : 0;
}

int app_install_specific(const std::string& source, const std::string& installdir) {
    const std::string path = installdir + "\\pogglets.pgl";
    const char* cap = app_script.app_messageboxh ? app_script.app_messageboxh : "INSTALL";
    std::FILE* f = path.size() <= setup_path_max ? drive_fopen(path, "wb") : nullptr;
    if (!f) {
        setup_message("Can't create file " + path, cap, host_box_ok);
        return 0;
    }
    // An empty source writes no bytes and counts as success.
    bool ok = source.empty() || std::fwrite(source.data(), 1, source.size(), f) == source.size();
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        setup_message("Can't create file " + path, cap, host_box_ok);
        return 0;
    }
    return 1;
}
