/*
 * Loads the advisor's layout table and refuses one whose frames would reach outside the picture.
 * advisor_read_asize fetches the raw bytes, picks the picture size and ends the program if
 * advisor_read_layout rejects them. The parser fills a local layout and copies it out only after
 * every check has passed, so a failure leaves the caller's layout as it was.
 */
#include "interface/advisor_layout.h"

#include <cstring>

#include "platform/bytes.h"
#include "platform/data.h"
#include "platform/screen.h"
#include "platform/win.h"

AdvisorLayout advisor_layout{};

bool advisor_read_layout(std::span<const std::uint8_t> bytes, int image_w, int image_h, AdvisorLayout& out,
                         std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (bytes.size() != advisor_layout_size)
        return fail("it holds " + std::to_string(bytes.size()) + " bytes instead of 214");
    ByteReader r(bytes);
    AdvisorLayout l{};
    // The order of the reads is the file format. Each one moves the reader on, so swapping or
    // dropping one shifts every later value.
    l.width = r.i16();
    l.height = r.i16();
    l.face_x = r.i16();
    l.face_y = r.i16();
    l.face_w = r.i16();
    l.face_h = r.i16();
    for (auto& p : l.bubble)
        for (auto& v : p) v = r.i16();
    l.piece_w = r.i16();
    l.piece_h = r.i16();
    l.bubble_dx = r.i16();
    l.text_y_high = r.i16();
    l.text_y_low = r.i16();
    for (auto& p : l.body)
        for (auto& v : p) v = r.i16();
    for (auto& p : l.face)
        for (auto& v : p) v = r.i16();
    // Each prop takes 9 bytes. Sizes are unsigned, up to 255, while the offsets are signed and can
    // place a prop left of or above the corner.
    for (AdvisorProp& p : l.props) {
        p.w = r.u8();
        p.h = r.u8();
        p.dx = r.i8();
        p.dy = r.i8();
        p.src_x = r.i16();
        p.src_y = r.i16();
        p.clip_extra = r.u8();
    }
    if (!r.ok()) return fail("it is cut short");
    // Touching the edge is allowed: in a picture 320 wide, a frame 40 wide fits at x = 280 but not
    // at 281.
    auto inside = [&](int x, int y, int w, int h) {
        return x >= 0 && y >= 0 && w >= 0 && h >= 0 && x + w <= image_w && y + h <= image_h;
    };
    if (l.width <= 0 || l.height <= 0 || l.width > 640 || l.height > 480) return fail("the advisor's size is out of range");
    if (l.piece_w <= 0 || l.piece_h <= 0) return fail("the bubble pieces have no size");
    if (l.face_w < 0 || l.face_h < 0) return fail("the face has a negative size");
    for (const auto& p : l.bubble)
        if (!inside(p[0], p[1], l.piece_w, l.piece_h)) return fail("a bubble piece lies outside the picture");
    for (const auto& p : l.body)
        if (!inside(p[0], p[1], l.width, l.height)) return fail("a body frame lies outside the picture");
    for (const auto& p : l.face)
        if (!inside(p[0], p[1], l.face_w, l.face_h)) return fail("a face frame lies outside the picture");
    for (const AdvisorProp& p : l.props)
        if (!inside(p.src_x, p.src_y, p.w, p.h)) return fail("a prop frame lies outside the picture");
    out = l;
    return true;
}

void advisor_read_asize(std::FILE* file) {
    std::uint8_t* table = layout_table_bytes[static_cast<int>(LayoutTable::asize)].data();
    layout_read_exact(file, LayoutTable::asize, table);
    // The file name decides which picture the frames are checked against: 640 by 224 when it
    // contains ASIZE640, otherwise 320 by 112.
    const bool big = std::strstr(data_path, "ASIZE640") != nullptr;
    std::string why;
    if (!advisor_read_layout(std::span<const std::uint8_t>(table, advisor_layout_size), big ? 640 : 320,
                             big ? 224 : 112, advisor_layout, &why))
        win_fatal_exitf("Layout file %s: %s", data_path, why.c_str());
}
