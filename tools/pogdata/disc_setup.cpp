// The installer's medium on the disc: the setup script "setup.pgl" (and its
// inverted twin "setupinv.pgl"), the folder of files it installs (the read-me;
// scripts/install puts the built programs beside it), the "directx" folder,
// and the backdrop picture the installer carries ("IDB_PICTURE").
#include <cmath>
#include <string>

#include "platform/bytes.h"
#include "tools/pogdata/disc.h"

namespace {

// Makes what the installer reads from the disc: two plain strings, the script and the read-me, and
// one picture computed pixel by pixel. disc_write_setup, at the end, brings them together. It
// turns the strings into bytes and hands them to the Disc as files, the script a second time with
// its bits inverted, then adds the picture as a resource instead of a file. The script names a
// folder and a read-me that disc_write_setup also writes, so the two have to change together.
constexpr int pic_w = 640, pic_h = 480;

// The result is an uncompressed 8-bit Windows bitmap: a 40-byte header, 256 colours of four bytes,
// then one byte a pixel. It has no 14-byte file header, since bitmap resources are stored without
// one.
Bytes backdrop_picture() {
    ByteWriter w;
    // Information header.
    w.u32(40);
    w.i32(pic_w);
    // A positive height declares the rows to be stored bottom first.
    w.i32(pic_h);
    w.u16(1);
    w.u16(8);
    w.u32(0);
    w.u32(pic_w * pic_h);
    w.u32(2835);
    w.u32(2835);
    w.u32(256);
    w.u32(0);
    // Colour table (blue, green, red, 0): a sky ramp, a hill ramp, and the
    // colours of the pogglets.
    for (int i = 0; i < 256; ++i) {
        int r = 0, g = 0, b = 0;
        if (i < 64) {
            r = 30 + i * 2;
            g = 50 + i * 2;
            b = 140 + i;
        } else if (i < 96) {
            r = 30 + (i - 64) * 2;
            g = 100 + (i - 64) * 4;
            b = 30 + (i - 64);
        } else if (i == 96) {
            r = 255, g = 255, b = 255;
        } else if (i == 97) {
            r = 215, g = 50, b = 40;
        } else if (i == 98) {
            r = 60, g = 110, b = 230;
        } else if (i == 99) {
            r = 250, g = 210, b = 40;
        } else if (i == 100) {
            r = 20, g = 20, b = 20;
        }
        w.u8(static_cast<std::uint8_t>(b));
        w.u8(static_cast<std::uint8_t>(g));
        w.u8(static_cast<std::uint8_t>(r));
        w.u8(0);
    }
    std::vector<std::uint8_t> px(static_cast<std::size_t>(pic_w * pic_h));
    for (int y = 0; y < pic_h; ++y)
        for (int x = 0; x < pic_w; ++x) {
            // The crest stays within 42 rows of 330. At x = 0 the sines add 10 after truncation,
            // so the hill starts at row 340.
            const int hill = 330 + static_cast<int>(30 * std::sin(x / 70.0) + 12 * std::sin(x / 23.0 + 2.0));
            // The clamps keep each ramp inside its own palette range: unclamped, sky would reach
            // 64, a hill colour, at row 340. With the crest at 340, row 390 gives 64 + 50 / 5 =
            // 74.
            std::uint8_t c = static_cast<std::uint8_t>(y >= hill ? 64 + std::min(31, (y - hill) / 5)
                                                                 : std::min(63, y * 64 / 340));
            const int bodies[3][3] = {{180, 300, 97}, {320, 320, 98}, {460, 300, 99}};
            for (const auto& b : bodies) {
                const int dx = x - b[0], dy = y - b[1];
                // Later tests win, so the white covers the body and the pupil covers the white.
                // The pupil's centre is three rows above the eye's, which makes the pogglet look
                // up.
                if (dx * dx + dy * dy <= 44 * 44) c = static_cast<std::uint8_t>(b[2]);
                for (int e : {-15, 15}) {
                    const int ex = dx - e, ey = dy + 12;
                    if (ex * ex + ey * ey <= 9 * 9) c = 96;
                    if (ex * ex + (ey + 3) * (ey + 3) <= 4 * 4) c = 100;
                }
            }
            px[static_cast<std::size_t>(y * pic_w + x)] = c;
        }
    // px is top row first, so it is written backwards to match the header's positive height. A row
    // of 640 bytes is a multiple of four and needs no padding.
    for (int row = pic_h - 1; row >= 0; --row) w.bytes(px.data() + row * pic_w, pic_w);
    return w.take();
}

Bytes text_bytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

}  // namespace

std::string disc_setup_script() {
    // A doubled backslash before n leaves the two characters for the script's reader; a single one
    // ends a line of the script itself.
    return "# Pogglets setup script\n"
           "# Window title, message caption\n"
           "title \"Pogglets Setup\"\n"
           "caption \"Pogglets Setup\"\n"
           "# The read-me, in pieces; \\n starts a line\n"
           "readme \"Pogglets for Linux\\n\\n\"\n"
           "  \"The games read their data from this disc: keep it\\n\"\n"
           "  \"where it is after installing, or install again\\n\"\n"
           "  \"from its new place.\\n\\n\"\n"
           "  \"Start Pogglets (single player) or Pogglets Network\\n\"\n"
           "  \"Game from the menu group, or run sologame or\\n\"\n"
           "  \"netgame in the install folder.\\n\\n\"\n"
           "  \"The DirectX components are not needed on this\\n\"\n"
           "  \"system: SDL2 draws, plays and talks to the network.\\n\" .\n"
           "directx-readme \"Nothing from the directx folder runs on this system.\" .\n"
           "folder \"POGGLETS\"\n"
           "source \"\\INSTALL\\\"\n"
           "uninstall \"POGGLETS.INI\"\n"
           "files \"netgame\", \"sologame\",\n"
           "  \"#DOCS\\\", \"README.TXT\" .\n"
           "group \"Pogglets\",\n"
           "  \"sologame\", \"Pogglets\",\n"
           "  \"netgame\", \"Pogglets Network Game\",\n"
           "  \"DOCS\\README.TXT\", \"Pogglets Read Me\" .\n"
           "wildcards \"*.PGL\", \"*.CFG\", \"*.OUT\" .\n"
           "folders \"DOCS\" .\n";
}

std::string disc_setup_readme() {
    return "Pogglets for Linux\n\n"
           "Install: run the installer in the folder of the disc (scripts/install does so).\n"
           "The games read their data from the disc named in pogglets.pgl in their folder.\n";
}

void disc_write_setup(const Disc& disc) {
    const std::string script = disc_setup_script();
    disc.write_file("setup.pgl", text_bytes(script));
    Bytes inverted = text_bytes(script);
    // The complement is an int, so the cast keeps its low byte: '#', 0x23, becomes 0xDC. Inverting
    // again restores the script.
    for (auto& b : inverted) b = static_cast<std::uint8_t>(~b);
    disc.write_file("setupinv.pgl", inverted);
    disc.write_file("INSTALL/README.TXT", text_bytes(disc_setup_readme()));
    disc.write_file("directx/README.TXT",
                    text_bytes("The DirectX set-up is not used on this system; nothing here is run.\n"));
    disc.add_resource("BITMAP", "IDB_PICTURE", backdrop_picture());
}
