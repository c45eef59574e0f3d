/*
 * Loads the script on the first take or peek into one list, then serves each command by searching
 * for its first line. Taking a line removes it and leaves the other commands' lines in order. Text
 * loaded directly replaces the list and keeps the file from being read later.
 */
#include "host/host_script.h"

#include <deque>
#include <fstream>
#include <sstream>

#include "host/host.h"

namespace {

bool loaded = false;
std::deque<HostScriptLine> lines;

void parse(std::string_view text) {
    lines.clear();
    std::istringstream in{std::string(text)};
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        // Cut before splitting, so "box ok # yes" has the single argument ok.
        if (auto hash = raw.find('#'); hash != std::string::npos) raw.resize(hash);
        std::istringstream words(raw);
        HostScriptLine l;
        l.line = number;
        if (!(words >> l.command)) continue;
        for (std::string w; words >> w;) l.args.push_back(w);
        lines.push_back(std::move(l));
    }
}

void ensure_loaded() {
    if (loaded) return;
    // Set before reading, so a missing file is logged once and not tried again.
    loaded = true;
    const char* name = host_setting("SCRIPT");
    if (!name || !*name) return;
    std::ifstream f(name);
    if (!f) {
        host_log("script: cannot open %s", name);
        return;
    }
    std::stringstream ss;
    ss << f.rdbuf();
    parse(ss.str());
}

}  // namespace

bool host_script_take(std::string_view command, HostScriptLine& out) {
    ensure_loaded();
    for (auto it = lines.begin(); it != lines.end(); ++it) {
        if (it->command == command) {
            out = std::move(*it);
            lines.erase(it);
            return true;
        }
    }
    return false;
}

// The pointer goes stale once any line is taken or new text is loaded, since erasing from a deque
// can move the others.
const HostScriptLine* host_script_peek(std::string_view command) {
    ensure_loaded();
    for (const auto& l : lines)
        if (l.command == command) return &l;
    return nullptr;
}

void host_script_load_text(std::string_view text) {
    loaded = true;
    parse(text);
}
