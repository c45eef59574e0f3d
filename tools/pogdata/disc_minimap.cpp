// The overview map's atlas and marker strip: each picture of the set shrunk to
// zoom x zoom by taking, for every pixel of the block, the commonest colour of
// the part of the picture it stands for.
#include "tools/pogdata/disc_minimap.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "interface/minimap.h"
#include "tools/pogdata/disc_colours.h"
#include "tools/pogdata/disc_units.h"
#include "world/level.h"

namespace {

std::string set_name(const char* f, int g) {
    char buf[32];
    std::snprintf(buf, sizeof buf, f, g);
    return buf;
}

Bytes read_back(const Disc& disc, const std::string& name) {
    const std::filesystem::path p = disc.main_folder() / (name + ".PGL");
    Bytes out;
    if (std::FILE* f = std::fopen(p.c_str(), "rb")) {
        std::uint8_t buf[65536];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
        std::fclose(f);
    }
    if (out.empty()) {
        std::fprintf(stderr, "pogdata: the overview pictures need %s\n", p.c_str());
        std::exit(1);
    }
    return out;
}

// A frame of size x size pixels in a sheet of frames stacked top to bottom.
struct Frame {
    const Bytes* sheet;
    int size;
    int index;
    int qx = 0, qy = 0;  // a 16 x 16 quarter of a larger frame
    std::uint8_t at(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(index) * size + qy * 16 + y) * size + qx * 16 + x;
        return i < sheet->size() ? (*sheet)[i] : 0;
    }
};

enum class Kind { terrain, building, sprite, creature };

// The commonest colour of the part of a 16 x 16 picture block pixel (i, j)
// stands for; sprites count only their drawn pixels.
std::uint8_t commonest(const Frame& f, int z, int i, int j, bool opaque) {
    std::array<int, 256> count{};
    const int x0 = i * 16 / z, x1 = (i + 1) * 16 / z, y0 = j * 16 / z, y1 = (j + 1) * 16 / z;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) ++count[f.at(x, y)];
    int best = opaque ? 0 : 1;
    for (int c = best; c < 256; ++c)
        if (count[static_cast<std::size_t>(c)] > count[static_cast<std::size_t>(best)]) best = c;
    if (!opaque && count[static_cast<std::size_t>(best)] == 0) return 0;
    return static_cast<std::uint8_t>(best);
}

// The darker parts of a building keep apart from its walls.
bool dark_colour(std::uint8_t c) { return (c >= 66 && c < 74) || c == 90 || c == 16; }

void put_block(Bytes& atlas, int code, int z, const Frame& f, Kind kind) {
    if (code < 0 || code >= minimap_codes) return;
    for (int j = 0; j < z; ++j)
        for (int i = 0; i < z; ++i) {
            std::uint8_t c = commonest(f, z, i, j, kind == Kind::terrain || kind == Kind::building);
            if (kind == Kind::building) {
                c = dark_colour(c) ? 2 : 1;
            } else if (kind == Kind::creature) {
                if (c == disc_unit_team_light) c = 1;
                else if (c == disc_unit_team_dark) c = 2;
            }
            atlas[static_cast<std::size_t>(code * z * z + j * z + i)] = c;
        }
}

}  // namespace

MinimapSources disc_minimap_sources(const Disc& disc, int g) {
    MinimapSources s;
    s.tiles = read_back(disc, set_name("SET%dTILE", g));
    s.sprites16 = read_back(disc, set_name("LEV%dSP16", g));
    s.sprites32 = read_back(disc, set_name("LEV%dSP32", g));
    s.creatures = read_back(disc, set_name("LEV%dNME", g));
    return s;
}

Bytes disc_minimap_atlas(const MinimapSources& src, int z) {
    Bytes atlas(minimap_atlas_bytes(z), 0);
    // Map tiles and building tiles by their own codes.
    for (int code = 0; code < level_tile_count && code < minimap_code_things; ++code) {
        const bool building = code >= minimap_building_first && code <= minimap_building_last;
        put_block(atlas, code, z, Frame{&src.tiles, 16, code}, building ? Kind::building : Kind::terrain);
    }
    for (int f = 0; f < minimap_code_team0 - minimap_code_things; ++f)
        put_block(atlas, minimap_code_things + f, z, Frame{&src.sprites16, 16, f}, Kind::sprite);
    // Every tribe's creatures from the same sheet: the overview colours them
    // by team.
    for (int f = 0; f < minimap_code_teams - minimap_code_team0; ++f) {
        put_block(atlas, minimap_code_team0 + f, z, Frame{&src.creatures, 16, f}, Kind::creature);
        put_block(atlas, minimap_code_teams + f, z, Frame{&src.creatures, 16, f}, Kind::creature);
    }
    // Special objects: four quarters each, ten objects a row of 20 codes.
    for (int f = 0; f < 40; ++f)
        for (int q = 0; q < 4; ++q) {
            const int qx = q & 1, qy = q >> 1;
            const int code = minimap_code_objects + (f % 10) * 2 + (f / 10) * 40 + qx + 20 * qy;
            put_block(atlas, code, z, Frame{&src.sprites32, 32, f, qx, qy}, Kind::sprite);
        }
    return atlas;
}

Bytes disc_minimap_markers() {
    Bytes strip(minimap_marker_bytes, 0);
    for (int k = 0; k < 32; ++k) {
        const int p = k % 8;
        const int r2 = 2 + (p < 4 ? p : 7 - p) * 3;  // radius squared: 2 .. 11 and back
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                const int dx = 2 * x - 7, dy = 2 * y - 7;  // twice the offset from the centre
                const int d = dx * dx + dy * dy;
                std::uint8_t c = 0;
                if (d <= 4 * r2 && d > 4 * r2 - 24) c = static_cast<std::uint8_t>(disc_unit_team_light);
                else if (d <= 2) c = static_cast<std::uint8_t>(disc_unit_team_dark);
                strip[static_cast<std::size_t>(y * 256 + k * 8 + x)] = c;
            }
    }
    return strip;
}

void disc_write_minimap(const Disc& disc, int g) {
    disc.write(set_name("LEV%dSHD", g), disc_minimap_markers());
    const MinimapSources src = disc_minimap_sources(disc, g);
    for (int z = 1; z <= 5; ++z) {
        char name[32];
        std::snprintf(name, sizeof name, "LEV%dPXC%d", g, z);
        disc.write(name, disc_minimap_atlas(src, z));
    }
}

void disc_overview_palette(Bytes& palette) {
    if (palette.size() < 768) return;
    for (int t = 0; t < 4; ++t)
        for (int shade = 0; shade < 2; ++shade) {
            const auto to = static_cast<std::size_t>(disc_overview_team_first + 2 * t + shade);
            const auto from = static_cast<std::size_t>(disc_unit_team_light + 2 * t + shade);
            for (std::size_t ch = 0; ch < 3; ++ch) {
                palette[3 * to + ch] = palette[3 * from + ch];
                palette[3 * (128 + to) + ch] = static_cast<std::uint8_t>(palette[3 * from + ch] * 4 / 5);
            }
        }
}
