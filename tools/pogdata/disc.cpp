/*
 * Builds the data disc and the play folder under one output folder. disc_write_all clears the old
 * disc, then passes a single Disc through a chain of area writers; Disc saves files below its
 * root, logs their names, and queues resources in memory. The queue is turned into separate files
 * and one generated C++ source only after the writers have run. File output goes through
 * disc_write_bytes, which reports failure by its result, and its callers here end the program when
 * it fails.
 */
#include "tools/pogdata/disc.h"
#include "tools/pogdata/disc_front.h"
#include "tools/pogdata/disc_messages.h"

#include <cstdio>
#include <cstring>
#include <system_error>

namespace fs = std::filesystem;

bool disc_write_bytes(const fs::path& path, const Bytes& bytes) {
    std::error_code ec;
    // An error here is not examined; if the folder is really unusable, the fopen below fails and
    // reports it.
    fs::create_directories(path.parent_path(), ec);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so that it runs even after a short write, and its result counts because
    // buffered bytes may only reach the disk when it flushes them.
    return std::fclose(f) == 0 && ok;
}

void Disc::write_file(const fs::path& relative, const Bytes& bytes) const {
    if (!disc_write_bytes(root_ / relative, bytes)) {
        std::fprintf(stderr, "pogdata: cannot write %s\n", (root_ / relative).c_str());
        std::exit(1);
    }
    written_.push_back(relative.generic_string());
}

// The prefix must be all upper or all lower case: "LEVEL1" goes to LVL/LEVEL1.PGL, but "Level1"
// would go to PGLS/Level1.PGL.
void Disc::write(std::string_view name, const Bytes& bytes) const {
    const bool level = name.starts_with("LEVEL") || name.starts_with("level") || name.starts_with("LSD") ||
                       name.starts_with("lsd") || name.starts_with("MAP") || name.starts_with("map");
    write_file(fs::path(level ? "LVL" : "PGLS") / (std::string(name) + ".PGL"), bytes);
}

void Disc::add_resource(std::string_view type, std::string_view name, Bytes bytes) const {
    resources_.push_back({std::string(type), std::string(name), std::move(bytes)});
}

// The index in the list ties the two loops together: the first emits array resource_0, resource_1
// and so on, the second a table row that points to the array of the same index.
void disc_write_resources(const fs::path& out, const Disc& disc) {
    std::string src =
        "// Written by pogdata: the resources the programs carry.\n"
        "#include \"host/host_resource.h\"\n\n"
        "namespace {\n\n";
    char num[8];
    for (std::size_t i = 0; i < disc.resources().size(); ++i) {
        const DiscResource& r = disc.resources()[i];
        const fs::path file = out / "resources" / r.type / r.name;
        if (!disc_write_bytes(file, r.bytes)) {
            std::fprintf(stderr, "pogdata: cannot write %s\n", file.c_str());
            std::exit(1);
        }
        src += "const unsigned char resource_" + std::to_string(i) + "[] = {";
        for (std::size_t k = 0; k < r.bytes.size(); ++k) {
            if (k % 32 == 0) src += "\n";
            std::snprintf(num, sizeof num, "%u,", r.bytes[k]);
            src += num;
        }
        // C++ has no zero-length arrays, so an empty resource gets one filler element, while its
        // table row still gives size 0.
        if (r.bytes.empty()) src += "0";
        src += "\n};\n";
    }
    src += "\nconst HostResource resources[] = {\n";
    for (std::size_t i = 0; i < disc.resources().size(); ++i) {
        const DiscResource& r = disc.resources()[i];
        const std::string n = std::to_string(i);
        src += "    {\"" + r.type + "\", \"" + r.name + "\", resource_" + n + ", " + std::to_string(r.bytes.size()) +
               "},\n";
    }
    // The filler row keeps the table from being empty; the count registered below stays 0.
    if (disc.resources().empty()) src += "    {\"\", \"\", nullptr, 0},\n";
    src += "};\n\n[[maybe_unused]] const bool registered =\n    host_resource_register(resources, " +
           std::to_string(disc.resources().size()) + ");\n\n}  // namespace\n";
    // Only a changed source is written again, so that an unchanged disc does
    // not rebuild the programs.
    const fs::path source = out / "resources.cpp";
    std::error_code ec;
    if (fs::exists(source, ec)) {
        std::FILE* f = std::fopen(source.c_str(), "rb");
        if (f) {
            std::string old(static_cast<std::size_t>(fs::file_size(source, ec)), '\0');
            const bool same = std::fread(old.data(), 1, old.size(), f) == old.size() && old == src;
            std::fclose(f);
            if (same) return;
        }
    }
    if (!disc_write_bytes(source, Bytes(src.begin(), src.end()))) {
        std::fprintf(stderr, "pogdata: cannot write %s\n", source.c_str());
        std::exit(1);
    }
}

std::string disc_windows_root(const fs::path& root) {
    std::string s = "Z:" + fs::absolute(root).lexically_normal().string();
    for (char& c : s)
        if (c == '/') c = '\\';
    while (s.size() > 3 && s.back() == '\\') s.pop_back();
    return s;
}

Disc disc_write_all(const fs::path& out) {
    std::error_code ec;
    const fs::path root = out / "disc";
    // Without this, files from an earlier run that are no longer written would stay on the disc.
    fs::remove_all(root, ec);
    fs::create_directories(root / "PGLS", ec);
    fs::create_directories(root / "LVL", ec);
    Disc disc(root);

    disc_write_platform(disc);
    disc_write_sound(disc);
    disc_write_fonts(disc);
    disc_write_messages(disc);
    disc_write_screens(disc);
    disc_write_shell(disc);
    disc_write_levels(disc);
    disc_write_front(disc);
    disc_write_env(disc);
    disc_write_music(disc);
    disc_write_animations(disc);
    disc_write_setup(disc);
    disc_write_network(disc);
    // Must follow the writers, since it emits just what add_resource has queued by now.
    disc_write_resources(out, disc);

    // The play folder: the data-path file, bare text with no terminator.
    const std::string path = disc_windows_root(root);
    if (!disc_write_bytes(out / "play" / "pogglets.pgl", Bytes(path.begin(), path.end()))) {
        std::fprintf(stderr, "pogdata: cannot write %s\n", (out / "play" / "pogglets.pgl").c_str());
        std::exit(1);
    }
    return disc;
}
