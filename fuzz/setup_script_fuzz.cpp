// The setup script reader: any bytes give a refused script or items that lie
// inside the buffer, are terminated there, and lists of at most 1023 strings
// ending in their end mark.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "installer/script.h"

namespace {

void check_text(const SetupScript& s, const char* t) {
    if (!t) return;
    const char* begin = s.buffer.data();
    const char* end = begin + s.buffer.size();
    if (t < begin || t >= end) std::abort();
    if (!std::memchr(t, '\0', static_cast<std::size_t>(end - t))) std::abort();
}

void check_list(const SetupScript& s, const ScriptList& l) {
    if (l.empty() || l.back() != nullptr || l.size() > script_list_max + 1) std::abort();
    for (const char* t : l) check_text(s, t);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SetupScript s;
    if (!script_parse(reinterpret_cast<const char*>(data), size, s)) return 0;
    for (const char* t : {s.app_mainwindow_title, s.app_messageboxh, s.app_default_directory, s.app_installfiledir,
                          s.app_inifile}) {
        if (!t) std::abort();
        check_text(s, t);
    }
    for (const ScriptList* l : {&s.app_readme, &s.app_directx_readme, &s.app_filelist, &s.app_program_group,
                                &s.app_wildcard_dels, &s.app_directory_dels})
        check_list(s, *l);
    return 0;
}
