/*
 * Runs the install from start to finish. WinMain reads the script, opens the backdrop, then
 * alternates between the folder dialog and install() until one run succeeds or the user quits.
 * install() chains its steps in a fixed order and stops at the first that returns 0: total size,
 * base folder, copy, uninstall record, data-path file, DirectX, menu group. The steps share
 * app_script, app_installdir and the current drive and folder. That current folder has to stay on
 * the medium, because source paths are built from it each time they are needed.
 */
#include "installer/setup.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "host/host_box.h"
#include "host/host_file.h"
#include "host/host_setup.h"
#include "installer/backdrop.h"
#include "installer/dde.h"
#include "installer/drive.h"
#include "installer/readme.h"
#include "installer/script.h"
#include "installer/uninstall.h"

const char* const app_scriptname = "setup.pgl";
std::string app_installdir;
std::string app_makedir;
// Set by an Ignore answer in scan_filelist and cleared by setup_reset alone, so it also covers the
// later files, the copy, and another attempt after a failed install.
bool app_ignore_filemissing = false;
// True just for the browser pass in which a new folder name was entered; installdir_browser uses
// it to decide whether to go round again.
bool app_updatefilewindow = false;

std::function<int(const std::string& folder, unsigned flags)> DirectXSetup;

namespace {

constexpr std::size_t copy_block = 1024;

const char* caption() { return app_script.app_messageboxh ? app_script.app_messageboxh : "INSTALL"; }

int message(const std::string& text) { return setup_message(text, caption(), host_box_ok | host_box_icon_exclamation); }

// Replaces each "%s" with the same argument and copies everything else as it is. The inserted text
// is not scanned again, so a path containing "%s" comes out unchanged.
std::string format1(const char* fmt, const std::string& arg) {
    std::string out;
    for (const char* p = fmt; *p; ++p) {
        // At the last character p[1] is the terminating null, so looking one ahead stays within
        // the text.
        if (p[0] == '%' && p[1] == 's') {
            out += arg;
            ++p;
        } else {
            out.push_back(*p);
        }
    }
    return out;
}

bool is_sep(char c) { return c == '\\' || c == '/'; }

bool ends_with_backslash(const char* e) {
    const std::size_t n = std::strlen(e);
    return n > 0 && is_sep(e[n - 1]);
}

// Nothing is inserted between the two parts or before an appended entry, so the separators have to
// come from app_installfiledir.
std::string source_root() { return setup_current_folder() + app_script.app_installfiledir; }

struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Measures by seeking to the end, then rewinds so that the caller can read from the first byte.
// Gives -1 if any of the three calls fails.
std::int64_t file_length(std::FILE* f) {
    if (std::fseek(f, 0, SEEK_END) != 0) return -1;
    const long n = std::ftell(f);
    if (n < 0 || std::fseek(f, 0, SEEK_SET) != 0) return -1;
    return n;
}

// Returning 0 makes install_directx count the step as done without showing a box.
int linux_directx_setup(const std::string& folder, unsigned flags) {
    host_setup_note("directx setup \"" + folder + "\" flags " + std::to_string(flags) + ": nothing to run");
    return 0;
}

}  // namespace

int setup_message(const std::string& text, const char* cap, unsigned flags) {
    const int answer = host_message_box(text.c_str(), cap, flags);
    std::string shown;
    // Line breaks are noted as a visible \n, which keeps each box on one line of the notes.
    for (char c : text) shown += c == '\n' ? std::string("\\n") : std::string(1, c);
    host_setup_note("box \"" + std::string(cap ? cap : "") + "\" \"" + shown + "\" -> " + std::to_string(answer));
    return answer;
}

void setup_reset() {
    app_installdir.clear();
    app_makedir.clear();
    app_ignore_filemissing = false;
    app_updatefilewindow = false;
    // WinMain calls setup_reset first, so a replacement assigned before WinMain is overwritten
    // here.
    DirectXSetup = linux_directx_setup;
    drive_reset();
}

// A root such as "C:\" becomes "C:", ready for callers that append "\" and a name. A trailing "/"
// is left alone.
void strip_backslash(std::string& text) {
    if (!text.empty() && text.back() == '\\') text.pop_back();
}

std::string setup_current_folder() {
    std::string f = drive_getcwd();
    strip_backslash(f);
    return f;
}

std::string setup_dest_subfolder(const char* entry) {
    // Skips the "#", so the entry must not be empty: "#data" gives "data\" and a bare "#" gives an
    // empty text, meaning the install folder itself.
    std::string sub = entry + 1;
    if (!sub.empty() && !is_sep(sub.back())) sub += '\\';
    return sub;
}

// "gfx\a.dat" gives "a.dat". An entry ending in a separator would give an empty name; the callers
// skip those beforehand.
std::string setup_entry_name(const char* entry) {
    const char* name = entry;
    for (const char* p = entry; *p; ++p)
        if (is_sep(*p)) name = p + 1;
    return name;
}

void handle_messages() { host_setup_pump(); }

void installbar_create() {
    host_setup_progress_open();
    host_setup_progress_pos(0);
}
void installbar_remove() { host_setup_progress_close(); }
void installbar_statustxt(const char* text) { host_setup_progress_text(text); }
void installbar_statuspercent(int pos) { host_setup_progress_pos(pos); }

std::uint64_t scan_filelist() {
    const std::string root = source_root();
    std::uint64_t total = 0;
    for (const char* e : app_script.app_filelist) {
        if (!e) break;
        // Folder markers, empty entries and entries ending in a separator name no file to measure.
        // install_files skips the same ones, so the total matches what is copied.
        if (e[0] == '#' || e[0] == '\0' || ends_with_backslash(e)) continue;
        const std::string path = root + e;
        // Repeats for one file as long as the user answers Retry; each other outcome leaves the
        // loop or the function.
        for (;;) {
            // A path over the length limit is treated like a file that is missing.
            File f(path.size() <= setup_path_max ? drive_fopen(path, "rb") : nullptr);
            if (f) {
                const std::int64_t n = file_length(f.get());
                // A failed measurement (-1) adds nothing here; install_files reports it when it
                // reaches the file.
                if (n > 0) total += static_cast<std::uint64_t>(n);
                break;
            }
            if (app_ignore_filemissing) break;
            const int answer = setup_message(format1("Can't find file %s", path), caption(),
                                             host_box_abort_retry_ignore | host_box_icon_exclamation);
            if (answer == host_answer_abort) return 0;
            if (answer == host_answer_retry) continue;
            if (answer == host_answer_ignore) app_ignore_filemissing = true;
            break;
        }
        handle_messages();
    }
    // The extra 1 keeps a list with no bytes apart from an abort: the first gives 1, the second 0.
    return total + 1;
}

// Walks the path one folder at a time, entering each prefix and creating it when it can't be
// entered. For "C:\games\pog" the first pass has next = 8 and handles "\games", the second has
// next = 12 and handles "\games\pog". Folders that exist already are simply entered.
int make_directory(const std::string& path) {
    const std::string saved = drive_getcwd();
    const int saved_drive = _getdrive();
    // The path needs a letter, a colon and a backslash, so "C:" and "C:/games" are both refused.
    if (path.size() < 3 || path.size() > setup_folder_max || path[1] != ':' || path[2] != '\\') {
        message("Invalid installation path specified\nPlease re-enter!!");
        return 0;
    }
    // Drives are numbered from 1: 'C' is 67, and 67 - 64 gives 3. Lower case is raised first, so
    // "c:" gives 3 too.
    const int drive = std::toupper(static_cast<unsigned char>(path[0])) - 64;
    if (_chdrive(drive) != 1) {
        message(std::string("Can't change to drive '") + path[0] + "'!");
        return 0;
    }
    int result = 1;
    std::string copy = path;
    std::size_t at = 3;
    while (at <= copy.size()) {
        std::size_t next = copy.find('\\', at);
        if (next == std::string::npos) next = copy.size();
        // An empty part, from a doubled or trailing backslash, is passed over. For "C:\" alone
        // nothing is created and the result is 1.
        if (next > at) {
            const std::string so_far = copy.substr(0, next);
            const std::string on_drive = so_far.substr(2);
            if (!drive_chdir(on_drive)) {
                if (!drive_mkdir(on_drive)) {
                    message(format1("Could not create directory!\n%s", so_far));
                    result = 0;
                    break;
                }
                // This reports without changing the result. The next pass uses the full path from
                // the drive's root, so it doesn't depend on having entered this folder.
                if (!drive_chdir(on_drive)) message(format1("Could not change to directory!\n%s", so_far));
            }
            handle_messages();
        }
        at = next + 1;
    }
    // Back to the folder the step started in: the medium stays the current
    // folder for the source paths, the data-path file and the menu items.
    _chdrive(saved_drive);
    drive_chdir(saved);
    return result;
}

// Copies in list order, which matters: a "#" entry sets the destination for the entries after it,
// up to the next "#". Any failure shows its own message and ends the copy, leaving the files
// already written in place.
int install_files(const std::string& folder, std::uint64_t total) {
    std::vector<std::uint8_t> block;
    try {
        block.resize(copy_block);
    } catch (const std::bad_alloc&) {
        message("Ran out of Memory!");
        return 0;
    }
    const std::string root = source_root();
    std::string base = folder;
    strip_backslash(base);
    base += '\\';
    std::string dest_part = base;
    std::uint64_t copied = 0;
    for (const char* e : app_script.app_filelist) {
        if (!e) break;
        if (e[0] == '#') {
            // Built from base, not from the previous subfolder: "#a" followed by "#b" gives two
            // folders side by side.
            dest_part = base + setup_dest_subfolder(e);
            std::string made = dest_part;
            strip_backslash(made);
            if (!make_directory(made)) return 0;
            continue;
        }
        if (e[0] == '\0' || ends_with_backslash(e)) continue;
        const std::string source = root + e;
        const std::string dest = dest_part + setup_entry_name(e);
        File in(source.size() <= setup_path_max ? drive_fopen(source, "rb") : nullptr);
        // Stays 0 for a missing file that the user chose to ignore. The copy loop is then skipped
        // and an empty file is left at the destination.
        std::int64_t length = 0;
        if (in) {
            length = file_length(in.get());
            if (length < 0) {
                message("Error reading file!\nInstall Failed!");
                return 0;
            }
        } else if (!app_ignore_filemissing) {
            message(format1("Can't open file %s", source));
            return 0;
        }
        File out(dest.size() <= setup_path_max ? drive_fopen(dest, "wb") : nullptr);
        if (!out) {
            message(format1("Can't create file %s", dest));
            return 0;
        }
        installbar_statustxt(format1("Copying %s\n", e).c_str());
        // Below 100 the division total / 100 further down would be 0, so the bar goes straight to
        // full instead.
        if (total < 100) installbar_statuspercent(100);
        std::uint64_t remaining = static_cast<std::uint64_t>(length);
        while (remaining > 0) {
            const std::size_t n = remaining < copy_block ? static_cast<std::size_t>(remaining) : copy_block;
            // The block is read as a single item, so a short read returns 0 and counts as an
            // error, for instance when the file has shrunk since it was measured.
            if (std::fread(block.data(), n, 1, in.get()) != 1) {
                message("Error reading file!\nInstall Failed!");
                return 0;
            }
            if (std::fwrite(block.data(), n, 1, out.get()) != 1) {
                message("Error writing file!\nInstall Failed!");
                return 0;
            }
            remaining -= n;
            copied += n;
            // total / 100 is the number of bytes per percent. With a total of 10001 that is 100,
            // so the first 1024 bytes put the bar at 10.
            if (total > 100) installbar_statuspercent(static_cast<int>(copied / (total / 100)));
            handle_messages();
        }
        in.reset();
        // Closed by hand because FileCloser drops the result of fclose, and buffered data that
        // can't be written may only show up there.
        if (std::fclose(out.release()) != 0) {
            message("Error writing file!\nInstall Failed!");
            return 0;
        }
        if (length > 0) host_copy_execute_permission(drive_full(source), drive_full(dest));
    }
    return 1;
}

// 0x1000 marks an accepted dialog: accepting with nothing ticked gives 0x1000, cancelling gives 0.
// install_directx looks only at the low three bits and treats both as nothing to do.
int DirectX_dialog() {
    unsigned ticked = 1 | 2 | 4;
    const int answer = host_setup_directx(ticked, [] { readme_dialog(app_script.app_readme); });
    if (!answer) return 0;
    return static_cast<int>(0x1000 | (ticked & 7));
}

int install_directx() {
    const int chosen = DirectX_dialog();
    if ((chosen & 7) == 0) return 1;
    installbar_statustxt("Installing Direct X");
    unsigned flags = 0;
    if (chosen & 1) flags |= 1;
    // Play and Sound swap bits between the dialog and the set-up call. Draw and Play ticked is 3
    // in the dialog and becomes 5 here.
    if (chosen & 2) flags |= 4;
    if (chosen & 4) flags |= 2;
    const int result = DirectXSetup ? DirectXSetup(setup_current_folder() + "\\directx", flags) : 0;
    if (result == 0) return 1;
    if (result == 1) {
        setup_message("Direct X setup successfully.\nPlease Restart Windows before running game", "DirectX",
                      host_box_ok | host_box_icon_exclamation);
        return 1;
    }
    // Indexed by -result - 1, so -1 picks the first text and -9 the last. The order has to follow
    // the result codes.
    static const char* const reasons[] = {"Wrong Version of windows!",
                                          "Unable to find required file!",
                                          "Required file size incorrect!",
                                          "Time/Date stamp wrong on required file!",
                                          "Required file version incorrect!",
                                          "Cannot find install filelist!",
                                          "Run out of disk space!",
                                          "Cant find install files directory!",
                                          "DirectX setup internal error!"};
    // A failure always says so: results without a reason of their own (below
    // -9, or another positive one) get the internal-error reason.
    const char* reason = result < 0 && result >= -9 ? reasons[-result - 1] : reasons[8];
    setup_message(format1("Error installing DirectX.\nReason : %s\n", reason), "DirectX",
                  host_box_ok | host_box_icon_exclamation);
    return 0;
}

// Loops on the host's browser. Answer 1 takes the folder, answer 3 asks for the name of a new one,
// and other answers end the loop with app_installdir untouched.
void installdir_browser() {
    // Creating a folder below changes the current one, so drive and folder are saved here and
    // restored at the end for the source paths.
    const int saved_drive = _getdrive();
    const std::string saved = drive_getcwd();
    std::string start = app_installdir;
    for (;;) {
        app_updatefilewindow = false;
        std::string result;
        const int answer = host_setup_browse(start, result);
        if (answer == 3) {
            std::string name;
            if (host_setup_makedir(name, setup_folder_max) == 1) {
                app_makedir = name;
                app_updatefilewindow = true;
            }
        }
        if (!app_updatefilewindow) {
            if (answer == 1) {
                // The part after the last backslash is dropped and the script's default directory
                // takes its place: "C:\games\x" with default "pog" gives "C:\games\pog".
                const std::size_t cut = result.find_last_of('\\');
                const std::string folder = cut == std::string::npos ? result : result.substr(0, cut);
                std::string chosen = folder + "\\" + app_script.app_default_directory;
                if (chosen.size() > setup_folder_max) chosen.resize(setup_folder_max);
                app_installdir = chosen;
            }
            break;
        }
        // The new folder is made in the folder the browser was showing, which
        // the browser then shows again so that the folder is listed.
        const std::string shown = drive_full(result);
        // The order of the tests matters: the folder is created only once the shown folder can be
        // entered and the typed name has passed script_relative_ok. Any failure leads to the one
        // message, and the browser opens again.
        if (shown.empty() || !drive_chdir(shown) || !script_relative_ok(app_makedir, false) ||
            !drive_mkdir(shown + "\\" + app_makedir))
            message(format1("Can't create directory\n%s", app_makedir));
        start = shown.empty() ? result : shown;
    }
    _chdrive(saved_drive);
    drive_chdir(saved);
}

int installdir() {
    for (;;) {
        std::string text = app_installdir;
        const int button = host_setup_installdir(text, setup_folder_max);
        // Stored before the button is looked at, so typed text survives a visit to the browser and
        // a refused quit.
        app_installdir = text;
        if (button == host_setup_install) return 1;
        if (button == host_setup_browse_button) {
            installdir_browser();
            continue;
        }
        if (button == host_setup_cancel) {
            if (setup_message("Are you sure you want to quit!", caption(),
                              host_box_yes_no | host_box_icon_exclamation) == host_answer_yes)
                return 0;
            continue;
        }
        // Any other button value quits without asking.
        return 0;
    }
}

int install() {
    installbar_create();
    installbar_statustxt("Scanning file list");
    const std::uint64_t total = scan_filelist();
    bool ok = total != 0;
    if (ok) {
        installbar_statustxt("Building directory structure");
        // The base folder is made here because the file list may hold no "#" entry that would
        // create it.
        ok = make_directory(app_installdir) != 0;
    }
    if (ok) ok = install_files(app_installdir, total) != 0;
    if (ok) {
        installbar_statustxt("Creating deinstall information");
        // uninstall_write fails silently, so its message is shown here; the other steps report
        // their own failures.
        if (!uninstall_write(app_installdir)) {
            installbar_remove();
            message("Can't create uninstall information");
            return 0;
        }
        // app_install_specific appends "\pogglets.pgl" to this text, so it must not end in a
        // backslash.
        strip_backslash(app_installdir);
        ok = app_install_specific(setup_current_folder(), app_installdir) != 0;
    }
    if (ok) {
        installbar_statustxt("Direct X installation");
        const int dx = install_directx();
        host_setup_invalidate();
        ok = dx != 0;
    }
    if (!ok) {
        installbar_remove();
        return 0;
    }
    handle_messages();
    installbar_statuspercent(100);
    handle_messages();
    // No result is looked at, so the menu group can't turn a finished install into a failed one.
    DDE_install_startmenu(setup_current_folder(), app_installdir, app_script.app_program_group);
    installbar_remove();
    return 1;
}

int WinMain() {
    setup_reset();
    if (!read_script(app_scriptname)) {
        // The caption is fixed here because the script that would supply one has not been read.
        setup_message(format1("Error in or can't find\n%s", app_scriptname), "INSTALL",
                      host_box_ok | host_box_icon_exclamation);
        return 0;
    }
    SetupBitmap picture;
    const bool have_picture = LoadResourceBitmap("IDB_PICTURE", picture);
    host_setup_open(app_script.app_mainwindow_title, have_picture ? picture.pixels.data() : nullptr, picture.width,
                    picture.height, picture.palette);
    app_installdir = std::string("C:\\") + app_script.app_default_directory;
    if (app_installdir.size() > setup_folder_max) app_installdir.resize(setup_folder_max);
    // After a failed install the dialog opens again with the same folder text.
    while (installdir()) {
        if (install()) {
            setup_message("Successfully Installed!", caption(), host_box_ok | host_box_icon_exclamation);
            break;
        }
    }
    host_setup_close();
    return 0;
}
