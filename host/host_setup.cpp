/*
 * Runs each installer dialog in one of two ways: headless, its answer comes from the script's
 * queue for that dialog; otherwise the sdl side shows it and returns the answer. Both ways meet
 * again before the result is noted, so log and recorder get the same kind of lines either way. The
 * progress functions share a flag and the last position, and text or position calls count only
 * between progress open and close.
 */
#include "host/host_setup.h"

#include <cstdlib>

#include "host/host.h"
#include "host/host_script.h"
#include "host/host_setup_sdl.h"

namespace {

std::function<void(const std::string&)> recorder;
bool progress_open = false;
// -1 lies outside the bar's 0..100, so the first position after an open is noted even when it is
// 0.
int progress_last = -1;

// A from past the last word gives an empty string; the words "ok My Games" from 1 give "My Games".
std::string joined(const HostScriptLine& l, std::size_t from) {
    std::string s;
    for (std::size_t i = from; i < l.args.size(); ++i) {
        if (i > from) s += ' ';
        s += l.args[i];
    }
    return s;
}

// Writes a line break as a backslash and n, so that a note stays on one line. Backslashes and
// quote marks pass unchanged, and a folder reads in the log as it was typed.
std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '\n') {
            out += "\\n";
        } else {
            out.push_back(c);
        }
    }
    return out + "\"";
}

// Skips lines that carry no action, logging each, until one has a word or the queue gives no more.
// On true args[0] exists, which the callers read without a check.
bool take(const char* dialog, HostScriptLine& line) {
    while (host_script_take(dialog, line)) {
        if (!line.args.empty()) return true;
        host_log("script: line %d: %s without an action", line.line, dialog);
    }
    return false;
}

}  // namespace

// The recorder gets the bare line; the "setup: " prefix goes to the log only. An empty
// std::function throws when called, hence the test.
void host_setup_note(const std::string& line) {
    host_log("setup: %s", line.c_str());
    if (recorder) recorder(line);
}

void host_setup_set_recorder(std::function<void(const std::string&)> r) { recorder = std::move(r); }

void host_setup_open(const char* title, const std::uint8_t* pixels, int width, int height,
                     const std::uint8_t (*palette)[4]) {
    host_setup_note("window " + quoted(title ? title : "") + (pixels ? " picture " + std::to_string(width) + "x" +
                                                                           std::to_string(height)
                                                                     : std::string(" no picture")));
    if (!host_headless()) host_setup_sdl_open(title, pixels, width, height, palette);
}

void host_setup_close() {
    host_setup_note("window closed");
    if (!host_headless()) host_setup_sdl_close();
}

void host_setup_pump() {
    if (!host_headless()) host_setup_sdl_pump();
}

void host_setup_invalidate() {
    if (!host_headless()) host_setup_sdl_invalidate();
}

int host_setup_installdir(std::string& text, std::size_t limit) {
    host_setup_note("installdir open " + quoted(text));
    // Stays 0, noted as "closed", when the script has no line left or its action is unknown.
    int button = 0;
    if (!host_headless()) {
        button = host_setup_sdl_installdir(text, limit);
    } else {
        HostScriptLine l;
        if (take("installdir", l)) {
            const std::string& a = l.args[0];
            if (a == "install" || a == "browse") {
                // Without folder words the caller's text stands, so a plain "installdir install"
                // accepts the folder proposed.
                if (l.args.size() > 1) text = joined(l, 1);
                button = a == "install" ? host_setup_install : host_setup_browse_button;
            } else if (a == "cancel") {
                button = host_setup_cancel;
            } else {
                host_log("script: line %d: unknown installdir action '%s'", l.line, a.c_str());
            }
        }
    }
    // Scripted text has not passed through the edit line, so the limit is applied here. The test
    // matters: resize on a shorter text would pad it with zero bytes.
    if (text.size() > limit) text.resize(limit);
    host_setup_note("installdir " + quoted(text) + " -> " +
                    (button == host_setup_install         ? "install"
                     : button == host_setup_browse_button ? "browse"
                     : button == host_setup_cancel        ? "cancel"
                                                          : "closed"));
    return button;
}

int host_setup_browse(const std::string& start, std::string& result) {
    host_setup_note("browse open " + quoted(start));
    // 2 stands unless a line changes it: no script line, an unknown action and an "ok" without a
    // folder all end as cancel.
    int answer = 2;
    if (!host_headless()) {
        answer = host_setup_sdl_browse(start, result);
    } else {
        HostScriptLine l;
        if (take("browse", l)) {
            const std::string& a = l.args[0];
            if (a == "ok" && l.args.size() > 1) {
                result = joined(l, 1) + "\\test.fil";
                answer = 1;
            } else if (a == "createdir") {
                result = l.args.size() > 1 ? joined(l, 1) : start;
                answer = 3;
            } else if (a != "cancel") {
                host_log("script: line %d: unknown browse action '%s'", l.line, a.c_str());
            }
        }
    }
    host_setup_note("browse -> " + std::string(answer == 1 ? "ok " : answer == 3 ? "createdir " : "cancel") +
                    (answer == 2 ? std::string() : quoted(result)));
    return answer;
}

int host_setup_makedir(std::string& name, std::size_t limit) {
    host_setup_note("makedir open");
    int answer = 0;
    if (!host_headless()) {
        answer = host_setup_sdl_makedir(name, limit);
    } else {
        HostScriptLine l;
        if (take("makedir", l)) {
            if (l.args[0] == "ok") {
                name = joined(l, 1);
                answer = 1;
            }
        }
    }
    if (name.size() > limit) name.resize(limit);
    host_setup_note(answer ? "makedir -> ok " + quoted(name) : std::string("makedir -> cancel"));
    return answer;
}

int host_setup_directx(unsigned& ticked, const std::function<void()>& readme) {
    host_setup_note("directx open " + std::to_string(ticked));
    int answer = 1;
    if (!host_headless()) {
        answer = host_setup_sdl_directx(ticked, readme);
    } else {
        HostScriptLine l;
        // Lines are taken until continue, cancel or the end of the queue, so ticks add up. With
        // ticked at 7, "untick 2002" clears bit 2 and leaves 5; running out of lines then
        // continues with 5.
        while (take("directx", l)) {
            const std::string& a = l.args[0];
            const int id = l.args.size() > 1 ? std::atoi(l.args[1].c_str()) : 0;
            const unsigned bit = id == 2001 ? 1u : id == 2002 ? 2u : id == 2004 ? 4u : 0u;
            if (a == "tick") {
                ticked |= bit;
            } else if (a == "untick") {
                ticked &= ~bit;
            } else if (a == "readme") {
                host_setup_note("directx readme");
                // Read-me lines sit in a queue of their own, so a read-me dialog opened from here
                // takes none of the directx lines.
                readme();
            } else if (a == "continue") {
                break;
            } else if (a == "cancel") {
                answer = 0;
                break;
            } else {
                host_log("script: line %d: unknown directx action '%s'", l.line, a.c_str());
            }
        }
    }
    host_setup_note("directx -> " + std::string(answer ? "continue " : "cancel ") + std::to_string(ticked));
    return answer;
}

int host_setup_readme(int range_max, int page, const std::function<int(int code, int thumb)>& scroll,
                      const std::function<const char*()>& text) {
    host_setup_note("readme open range 0.." + std::to_string(range_max) + " page " + std::to_string(page));
    int answer = 1;
    if (!host_headless()) {
        answer = host_setup_sdl_readme(range_max, page, scroll, text);
    } else {
        HostScriptLine l;
        while (take("readme", l)) {
            const std::string& a = l.args[0];
            if (a == "scroll" && l.args.size() > 1) {
                const int code = std::atoi(l.args[1].c_str());
                const int thumb = l.args.size() > 2 ? std::atoi(l.args[2].c_str()) : 0;
                // scroll must run before text, which reads from the top line that scroll has just
                // set.
                const int top = scroll(code, thumb);
                const std::string shown = text();
                // Only the first line shown is noted. Without a line break find gives npos, and
                // substr then takes the whole text.
                host_setup_note("readme scroll " + std::to_string(code) + " -> top " + std::to_string(top) + " " +
                                quoted(shown.substr(0, shown.find('\n'))));
            } else if (a == "continue") {
                break;
            } else if (a == "cancel") {
                answer = 0;
                break;
            }
        }
    }
    host_setup_note(answer ? "readme -> continue" : "readme -> cancel");
    return answer;
}

void host_setup_progress_open() {
    progress_open = true;
    progress_last = -1;
    host_setup_note("progress open");
    if (!host_headless()) host_setup_sdl_progress(true, nullptr, -1);
}

void host_setup_progress_text(const char* text) {
    // A text sent while closed is dropped; passed on, it would make the sdl side show the dialog.
    if (!progress_open) return;
    host_setup_note("progress text " + quoted(text ? text : ""));
    if (!host_headless()) host_setup_sdl_progress(true, text, -1);
}

void host_setup_progress_pos(int pos) {
    if (!progress_open) return;
    // A position set again to the value it has changes nothing on screen.
    if (pos != progress_last) host_setup_note("progress pos " + std::to_string(pos));
    progress_last = pos;
    // Passed on even when unchanged, because the call also gives the window a chance to take
    // events and draw.
    if (!host_headless()) host_setup_sdl_progress(true, nullptr, pos);
}

void host_setup_progress_close() {
    if (!progress_open) return;
    progress_open = false;
    host_setup_note("progress close");
    if (!host_headless()) host_setup_sdl_progress(false, nullptr, -1);
}

bool host_setup_progress_is_open() { return progress_open; }
