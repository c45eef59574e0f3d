// The things' frames on the disc's 16 x 16 sprite sheets.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <vector>

#include "things/thing_critter.h"
#include "things/thing_effect.h"
#include "things/thing_update.h"
#include "tools/pogdata/disc_units.h"

namespace {

// The sheets go by level set, so g = 1 opens LEV1SP16.PGL. A file that can't be opened gives an
// empty vector, not an error; the size assertion in the test is what catches it.
std::vector<std::uint8_t> read_sheet(int g) {
    char name[32];
    std::snprintf(name, sizeof name, "LEV%dSP16.PGL", g);
    std::ifstream in(std::filesystem::path(POG_TEST_DATA_DIR) / "disc" / "PGLS" / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A frame is 256 consecutive bytes, so frame 2 starts at byte 512, and colour 0 counts as empty.
// Nothing is bounds-checked here: the caller must have checked the sheet's size first.
int pixels_in(const std::vector<std::uint8_t>& sheet, int frame) {
    int n = 0;
    for (int i = 0; i < 256; ++i) n += sheet[static_cast<std::size_t>(frame * 256 + i)] != 0;
    return n;
}

// Collects frame numbers up to the first control word, so that no operand behind one is taken for
// a frame. The length n bounds a list that has no such word.
void add_list(std::set<int>& out, const std::int16_t* list, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        const std::int16_t v = list[i];
        if (v == thing_list_end || v == thing_list_loop) break;
        if (v == thing_list_remains) break;  // the word after it is a count
        out.insert(v);
    }
}

// Every frame a thing list, table, spawner or handler shows.
std::set<int> thing_frames_used() {
    std::set<int> f;
    for (int t = 0; t < 91; ++t) {
        const ThingList l = thing_list_of(t);
        add_list(f, l.data, l.length);
    }
    for (const auto& row : thing_blast_plain_rows) add_list(f, row.data(), row.size());
    for (const auto& row : thing_blast_chain_rows) add_list(f, row.data(), row.size());
    for (const ThingBonusVariant& v : thing_bonus_variants) {
        add_list(f, v.float_list.data(), v.float_list.size());
        add_list(f, v.hop_list.data(), v.hop_list.size());
        add_list(f, v.held_list.data(), v.held_list.size());
    }
    for (std::int16_t p : thing_piece_frames) f.insert(p);
    // Critter frames are stored relative to the variant's base frame, so the base is added. An end
    // word is passed over without leaving the row.
    for (const ThingCritterVariant& c : thing_critter_variants)
        for (const ThingCritterState& s : c.states)
            for (const auto& dir : s.frames)
                for (std::int16_t v : dir)
                    if (v != thing_list_end) f.insert(c.base_frame + v);
    for (int v : {0, 1, 109, 270, 291, 336, 337, 338, 339, 356, 357, 358, 359, 368, 377, 380, 385, 386, 387, 393, 398,
                  406, 409, 410, 413, 414, 417, 418, 421, 422})
        f.insert(v);
    for (int v = 325; v <= 334; ++v) f.insert(v);
    for (int v = 344; v <= 351; ++v) f.insert(v);
    // The test wants frame 108 empty, so it must not stay among the frames that need pixels.
    f.erase(108);
    return f;
}

}  // namespace

TEST(DiscThings, EveryThingFrameIsDrawnOnEverySheetAndTheWaitFrameIsEmpty) {
    const std::set<int> used = thing_frames_used();
    // Guards against tables that yield next to nothing, with which the loops below would pass
    // unnoticed.
    ASSERT_GT(used.size(), 300u);
    for (int g = 1; g <= 5; ++g) {
        const auto sheet = read_sheet(g);
        // Fatal on purpose, as pixels_in would read past the end of a short sheet.
        ASSERT_EQ(sheet.size(), 500u * 256u) << g;
        EXPECT_EQ(pixels_in(sheet, 108), 0) << "set " << g;
        for (int frame : used) EXPECT_GE(pixels_in(sheet, frame), 4) << "set " << g << " frame " << frame;
        // The flag's cloth is of team-coloured pixels.
        for (int frame = 344; frame <= 351; ++frame) {
            int team_pixels = 0;
            for (int i = 0; i < 256; ++i) {
                const int c = sheet[static_cast<std::size_t>(frame * 256 + i)];
                team_pixels += c == disc_unit_team_light || c == disc_unit_team_dark;
            }
            EXPECT_GE(team_pixels, 30) << frame;
        }
    }
}
