#include "world/frame.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

DrawEntry entry(std::int16_t x, std::int16_t y, std::uint8_t h, std::int8_t depth, std::uint16_t tie) {
    DrawEntry e{};
    e.x = x;
    e.y = y;
    e.width = 16;
    e.height = h;
    e.depth = depth;
    e.tie_break = tie;
    return e;
}

int sign(int v) { return (v > 0) - (v < 0); }

}  // namespace

TEST(Frame, DrawListOrderIsLowerEdgePlusDepthThenXThenTieBreak) {
    struct Case {
        const char* what;
        DrawEntry a, b;
        int order;
    };
    const Case cases[] = {
        {"higher lower edge first", entry(50, 10, 16, 0, 0), entry(0, 20, 16, 0, 0), -1},
        {"a flier counts its altitude", entry(0, 10, 16, 30, 0), entry(0, 20, 16, 0, 0), 1},
        {"depth by its absolute value", entry(0, 10, 16, -20, 0), entry(0, 20, 16, 0, 0), 1},
        {"a key above the map by its absolute value", entry(0, -40, 16, 0, 0), entry(0, 20, 0, 0, 0), 1},
        {"same edge: left first", entry(5, 20, 16, 0, 9), entry(9, 4, 32, 0, 1), -1},
        {"x compared unsigned", entry(-1, 20, 16, 0, 0), entry(3, 20, 16, 0, 0), 1},
        {"same edge and x: tie-break", entry(7, 20, 16, 0, 7), entry(7, 20, 16, 0, 3), 1},
        {"equal", entry(7, 20, 16, 2, 3), entry(7, 20, 16, -2, 3), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sign(game_drawlist_compare(c.a, c.b)), c.order) << c.what;
        EXPECT_EQ(sign(game_drawlist_compare(c.b, c.a)), -c.order) << c.what;
    }

    DrawEntry list[] = {entry(30, 40, 16, 0, 1), entry(10, 10, 32, 20, 2), entry(10, 40, 16, 0, 3),
                        entry(10, 40, 16, 0, 0), entry(0, 0, 16, 0, 4)};
    std::qsort(list, 5, sizeof(DrawEntry), game_drawlist_compare_qsort);
    const std::uint16_t ties[] = {4, 0, 3, 1, 2};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(list[i].tie_break, ties[i]) << i;
}

TEST(Frame, PlayFieldClipFollowsModeDoublingPanelSideAndFinale) {
    struct Case {
        const char* what;
        ViewClipSettings s;
        ViewClip clip;
    };
    const ViewInset inset{32, 24};
    const Case cases[] = {
        {"640, panel left", {2, 0, 0, 3, inset, 640, 480, {0, 0, 64, 448}}, {64, 24, 608, 424, 40, 28}},
        {"640, panel left, finale", {2, 0, 1, 3, inset, 640, 480, {0, 0, 64, 448}}, {32, 24, 608, 424, 40, 28}},
        {"640, panel right", {2, 0, 0, 1, inset, 640, 480, {576, 0, 64, 448}}, {32, 24, 576, 424, 40, 28}},
        {"640, panel top", {2, 0, 0, 0, inset, 640, 480, {0, 0, 640, 48}}, {32, 48, 608, 424, 40, 28}},
        {"640, panel bottom", {2, 0, 0, 2, inset, 640, 480, {0, 400, 640, 48}}, {32, 24, 608, 400, 40, 28}},
        {"640, no inset, panel inside the margin", {2, 0, 0, 2, {0, 0}, 640, 480, {0, 460, 640, 20}},
         {0, 0, 640, 448, 40, 28}},
        {"640 doubled, bottom dock halved", {2, 1, 0, 2, inset, 320, 240, {0, 400, 640, 48}},
         {16, 12, 304, 200, 20, 14}},
        {"640 doubled, left dock kept", {2, 1, 0, 3, inset, 320, 240, {0, 0, 64, 448}}, {32, 12, 304, 212, 20, 14}},
        {"320, panel left", {1, 0, 0, 3, inset, 320, 240, {0, 0, 32, 224}}, {32, 12, 304, 212, 20, 14}},
        {"320 doubled, panel top", {1, 1, 0, 0, inset, 160, 120, {0, 0, 160, 24}}, {8, 12, 152, 106, 10, 7}},
    };
    for (const Case& c : cases) {
        const ViewClip v = game_view_clip_rect(c.s);
        EXPECT_EQ(v.left, c.clip.left) << c.what;
        EXPECT_EQ(v.top, c.clip.top) << c.what;
        EXPECT_EQ(v.right, c.clip.right) << c.what;
        EXPECT_EQ(v.bottom, c.clip.bottom) << c.what;
        EXPECT_EQ(v.cols, c.clip.cols) << c.what;
        EXPECT_EQ(v.rows, c.clip.rows) << c.what;
    }
}
