/*
 * Reads the setup script and checks it before the installer may use it. read_script loads the
 * file, script_parse copies it into a buffer and cuts it up in place with get_string, and the
 * items end up as pointers into that buffer. The checks on names and paths run last, over the
 * finished items, and app_script is replaced only when all of them pass.
 */
#include "installer/script.h"

#include <cstdio>
#include <cstring>

#include "host/host_file.h"

SetupScript app_script;

char* get_string(char* pos, char* end, const char** text) {
    while (pos < end) {
        const unsigned char c = static_cast<unsigned char>(*pos);
        if (c <= 0x20) {
            ++pos;
        } else if (c == '#') {
            // A comment with no line feed after it runs to the end of the buffer and ends the
            // scan.
            char* lf = static_cast<char*>(std::memchr(pos, '\n', static_cast<std::size_t>(end - pos)));
            if (!lf) break;
            pos = lf + 1;
        } else if (c == '.') {
            *text = nullptr;
            return pos + 1;
        } else if (c == '"') {
            char* close = static_cast<char*>(std::memchr(pos + 1, '"', static_cast<std::size_t>(end - pos - 1)));
            if (!close) break;
            *close = '\0';
            *text = pos + 1;
            // The terminator replaces the quote in the caller's buffer, so the same bytes cannot
            // be tokenised twice with the same result.
            return close + 1;
        } else {
            ++pos;
        }
    }
    *text = nullptr;
    return end;
}

bool script_relative_ok(const std::string& name, bool empty_ok) {
    if (name.empty()) return empty_ok;
    if (name[0] == '\\' || name[0] == '/') return false;
    std::string component;
    for (std::size_t i = 0; i <= name.size(); ++i) {
        // The imagined last separator makes the final component go through the dot test as well:
        // in "A\.." the ".." is caught only by it.
        const char c = i < name.size() ? name[i] : '\\';
        // The cast keeps bytes from 0x80 up, negative where char is signed, from counting as
        // control characters.
        if (static_cast<unsigned char>(c) < 0x20 || c == ':') return false;
        if (c == '\\' || c == '/') {
            if (component == "." || component == "..") return false;
            component.clear();
        } else {
            component.push_back(c);
        }
    }
    return true;
}

namespace {

bool take_list(char*& pos, char* end, ScriptList& list) {
    list.clear();
    for (;;) {
        const char* text = nullptr;
        pos = get_string(pos, end, &text);
        list.push_back(text);
        if (!text) return true;
        // The 1,024th string is refused; after 1,023 there is still room for the end mark. Running
        // out of buffer also yields an end mark, so the loop always finishes.
        if (list.size() > script_list_max) return false;
    }
}

bool bare_file_name(const char* name) {
    if (!*name || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
    for (const char* p = name; *p; ++p)
        if (*p == '\\' || *p == '/' || *p == ':' || static_cast<unsigned char>(*p) < 0x20) return false;
    return true;
}

bool entries_ok(const SetupScript& s) {
    for (const char* e : s.app_filelist) {
        if (!e) break;
        if (e[0] == '#') {
            // The mark is not part of the name, so the check starts after it; "#" alone passes as
            // an empty name.
            if (!script_relative_ok(e + 1, true)) return false;
        } else if (!script_relative_ok(e, true)) {
            return false;
        }
    }
    for (const ScriptList* l : {&s.app_wildcard_dels, &s.app_directory_dels})
        for (const char* e : *l) {
            if (!e) break;
            // Unlike in the file list, an empty entry is refused in the two uninstall lists.
            if (!script_relative_ok(e, false)) return false;
        }
    return true;
}

}  // namespace

bool script_parse(const char* data, std::size_t size, SetupScript& out) {
    out = SetupScript{};
    if (size == 0) return false;
    out.buffer.assign(data, data + size);
    out.buffer.push_back('\0');
    // Taken only after the terminator is appended, since growing the buffer could move it and
    // leave the pointer dangling.
    char* pos = out.buffer.data();
    char* end = pos + size;
    // A plain file starts with "#" (0x23); an inverted one starts with 0xDC and is flipped back
    // here. The added terminator lies past end and stays 0.
    if (*pos != '#')
        for (char* p = pos; p < end; ++p) *p = static_cast<char>(~static_cast<unsigned char>(*p));

    // These calls follow the order of the items in the file; each one starts where the last
    // stopped, so swapping two would mix up their texts.
    pos = get_string(pos, end, &out.app_mainwindow_title);
    pos = get_string(pos, end, &out.app_messageboxh);
    if (!take_list(pos, end, out.app_readme) || !take_list(pos, end, out.app_directx_readme)) return false;
    pos = get_string(pos, end, &out.app_default_directory);
    pos = get_string(pos, end, &out.app_installfiledir);
    pos = get_string(pos, end, &out.app_inifile);
    if (!take_list(pos, end, out.app_filelist) || !take_list(pos, end, out.app_program_group) ||
        !take_list(pos, end, out.app_wildcard_dels) || !take_list(pos, end, out.app_directory_dels))
        return false;

    // A missing item shows up as null, and this test must come before the checks below, which read
    // through the pointers.
    if (!out.app_mainwindow_title || !out.app_messageboxh || !out.app_default_directory ||
        !out.app_installfiledir || !out.app_inifile)
        return false;
    if (!bare_file_name(out.app_inifile)) return false;
    // script_relative_ok refuses a leading separator, so those are passed over for the check:
    // "\DATA" is tested as "DATA". The stored item keeps them.
    const char* sub = out.app_installfiledir;
    while (*sub == '\\' || *sub == '/') ++sub;
    if (!script_relative_ok(sub, true)) return false;
    return entries_ok(out);
}

int read_script(const char* name) {
    std::FILE* f = host_fopen(name, "rb");
    if (!f) return 0;
    std::vector<char> bytes;
    char block[4096];
    std::size_t got;
    while ((got = std::fread(block, 1, sizeof block, f)) > 0) bytes.insert(bytes.end(), block, block + got);
    // fread also returns 0 on an error, so a broken read has to be told apart from the end of the
    // file.
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) return 0;
    SetupScript parsed;
    if (!script_parse(bytes.data(), bytes.size(), parsed)) return 0;
    // Moving the vector hands over its storage without relocating the bytes, so the item pointers
    // stay valid. A script that fails leaves the previous one in place.
    app_script = std::move(parsed);
    return 1;
}
