// The fonts of the disc: the small font "NEWTINY" with its glyph table
// "ADVFSIZE", and the large font of each graphics set ("LEV%dF320" and
// "LEV%dF640") with the glyph tables "FSIZE320" and "FSIZE640".
#include <cstdio>

#include "tools/pogdata/disc_art.h"
#include "tools/pogdata/disc_panel.h"

namespace {

Bytes glyph_table(const ArtFont& f) {
    ByteWriter w;
    font_glyphs_write(w, f.glyphs);
    return w.take();
}

}  // namespace

ArtFont disc_small_font() { return art_make_font(320, 30, 1, 1, art::white, 0); }
ArtFont disc_large_font(int mode) {
    return mode == 1 ? art_make_font(320, 80, 2, 2, art::white, art::shadow)
                     : art_make_font(640, 160, 4, 4, art::white, art::shadow);
}

void disc_write_fonts(const Disc& disc) {
    const ArtFont small = disc_small_font();
    disc.write("NEWTINY", small.image.pixels());
    disc.write("ADVFSIZE", glyph_table(small));

    const ArtFont large320 = disc_large_font(1);
    const ArtFont large640 = disc_large_font(2);
    disc.write("FSIZE320", glyph_table(large320));
    disc.write("FSIZE640", glyph_table(large640));
    for (int set = 1; set <= 5; ++set) {
        char name[16];
        // Drawn in the levels: in the level palettes' interface colours.
        std::snprintf(name, sizeof name, "LEV%dF320", set);
        disc.write(name, disc_in_level(large320.image.pixels()));
        std::snprintf(name, sizeof name, "LEV%dF640", set);
        disc.write(name, disc_in_level(large640.image.pixels()));
    }
}
