#include "tools/pogdata/disc.h"

#include <cstdio>
#include <cstring>
#include <system_error>

namespace fs = std::filesystem;

bool disc_write_bytes(const fs::path& path, const Bytes& bytes) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

void Disc::write_file(const fs::path& relative, const Bytes& bytes) const {
    if (!disc_write_bytes(root_ / relative, bytes)) {
        std::fprintf(stderr, "pogdata: cannot write %s\n", (root_ / relative).c_str());
        std::exit(1);
    }
    written_.push_back(relative.generic_string());
}

void Disc::write(std::string_view name, const Bytes& bytes) const {
    const bool level = name.starts_with("LEVEL") || name.starts_with("level") || name.starts_with("LSD") ||
                       name.starts_with("lsd") || name.starts_with("MAP") || name.starts_with("map");
    write_file(fs::path(level ? "LVL" : "PGLS") / (std::string(name) + ".PGL"), bytes);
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
    fs::remove_all(root, ec);
    fs::create_directories(root / "PGLS", ec);
    fs::create_directories(root / "LVL", ec);
    Disc disc(root);

    disc_write_platform(disc);

    // The play folder: the data-path file, bare text with no terminator.
    const std::string path = disc_windows_root(root);
    if (!disc_write_bytes(out / "play" / "pogglets.pgl", Bytes(path.begin(), path.end()))) {
        std::fprintf(stderr, "pogdata: cannot write %s\n", (out / "play" / "pogglets.pgl").c_str());
        std::exit(1);
    }
    return disc;
}
