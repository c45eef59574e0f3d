// The message texts of the disc, by text id, and the tile hints that name
// them. A text holding "##" has its number column there (the "##" stands
// where the number goes); any other text's column is its end, so a number
// written at it follows the text.
#include "tools/pogdata/disc_messages.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "interface/msg.h"
#include "interface/msg_text.h"

namespace {

// Turns a built-in map of wordings into the message files of the disc. texts() holds the map,
// disc_message_text looks up one id in it, and disc_message_table packs the results into
// fixed-size rows numbered by id, which disc_message_file passes through msg_text_table_store.
// disc_tile_hints stays off that path: it pairs tile codes with ids of the same map, so an id used
// there needs its text here. disc_write_messages starts both and writes one text file and five
// hint files. The map is the only shared state, built once and then only read.
const std::map<int, const char*>& texts() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Entries may stand in any order, as 18 and 19 do before 13, because the map sorts by
    // id. An id listed twice still compiles, but the map keeps the first entry and silently drops
    // the second, so search for an id before adding it. Some texts are pieces of a longer one:
    // 258, 259 and 260 read as one sentence, the first two ending in a newline, so change them
    // together.
    static const std::map<int, const char*> t = {
        // Refusals and help of the play field.
        {4, "That building belongs\nto another tribe."},
        // The land and water tool.
        {8, "This ground can not\nbe changed."},
        {9, "Not enough energy\nto raise the land."},
        {10, "Not enough energy\nto flood the land."},
        {18, "That is land already."},
        {19, "That is water already."},
        {13, "You need builders\nto change the building."},
        {14, "This building can not\nbe changed any further."},
        {16, "The building has been\ntaken over."},
        {17, "Another tribe has taken\nthis building."},
        {20, "One of your breeders."},
        {21, "One of your builders."},
        {22, "One of your soldiers."},
        {23, "One of your scientists."},
        {24, "An enemy breeder."},
        {25, "An enemy builder."},
        {26, "An enemy soldier."},
        {27, "An enemy scientist."},
        {28, "Game saved."},
        {29, "Game loaded."},
        {31, "No room for another\ninvention here."},
        {32, "Not enough energy."},
        {36, "Nothing to do there."},
        {34, "The other machines are\nnot in step."},
        {35, "The building is on fire!"},
        {44, "You need a soldier\nfor that."},
        {45, "A bonus burst!"},
        {46, "Click where the pogglets\nshould come out."},
        {47, "That is too far away."},
        {48, "A leaper burst!"},
        {51, "It must be flying\nfor that."},
        {52, "Nothing can be\nplaced there."},
        {59, "Your tribe has no\ninventions yet."},
        {61, "PAUSED"},
        {71, "That building is\nnot finished yet."},
        {85, "A special object."},
        {86, "A flying machine."},
        {87, "A ground machine."},
        {88, "A boat."},
        {89, "That can not be\nbuilt here."},
        {90, "There is no room\nfor that here."},
        {91, "That ground is\ntoo steep."},
        {92, "Not on water."},
        {93, "Too close to\nanother building."},
        {94, "Only on open ground."},
        {95, "That cell is taken."},
        {96, "Out of reach."},
        {97, "Not enough builders."},
        {98, "Not enough energy\nto build that."},
        {99, "That can not go there."},
        {100, "Waiting for the other\nplayers to answer"},
        // Tools and the invention bar.
        {300, "Pick up pogglets\nand drop them."},
        {301, "Send builders\nto work."},
        {302, "Send soldiers\nto fight."},
        {303, "Send scientists\nto research."},
        {304, "Place a lure flag."},
        {305, "Raise or lower\nthe ground."},
        {306, "Blow up a building."},
        // The four count bars, one a class.
        {307, "Your breeders. Hold the\nbutton to compare tribes."},
        {308, "Your builders. Hold the\nbutton to compare tribes."},
        {309, "Your soldiers. Hold the\nbutton to compare tribes."},
        {310, "Your scientists. Hold the\nbutton to compare tribes."},
        {311, "Place a lure flag:\npogglets gather there."},
        {312, "Move the panel to\nthe next side."},
        {313, "Breeders' building."},
        {314, "Builders' building."},
        {315, "Soldiers' building."},
        {316, "Scientists' building."},
        // The inventions, by kind.
        {323, "Mine: blows up the\nfirst pogglet on it."},
        {324, "Double mine: three\nblasts before it is spent."},
        {325, "Block mine: opens what\na block hides."},
        {326, "Snare: holds a pogglet\nfast."},
        {327, "Big snare: holds a\nbunch of pogglets."},
        {328, "Net trap: catches\npogglets and objects."},
        {329, "Zap: blasts one\npogglet at once."},
        {330, "Blast: every pogglet\nnearby is thrown."},
        {331, "Big blast: every pogglet\nfar around is thrown."},
        {332, "This invention does\nnothing here."},
        {333, "Flying machine: it\nleaves the building."},
        {334, "Eviction: the building's\noccupants must leave."},
        {335, "Pit: a pogglet that\nfalls in is lost."},
        {336, "Wide pit: two cells\nof danger."},
        {337, "Deep pit: four uses\nbefore it closes."},
        {338, "Storm: bad weather\nover a small area."},
        {339, "Gale: bad weather\nover a wide area."},
        {340, "Tempest: the worst\nweather, far around."},
        {341, "Ground machine: it\nleaves the building."},
        {342, "Rain of bonuses from\nthe sky."},
        {343, "A few great bonuses\nfall from the sky."},
        {344, "This invention does\nnothing here."},
        {345, "Springboard: throws\npogglets away."},
        {346, "Big flinger: throws\npogglets far."},
        {347, "Great flinger: throws\npogglets farther."},
        {348, "Warning sign: an area\nthat traps pogglets."},
        {349, "Hole: pogglets fall\nthrough it."},
        {350, "Field of holes\nover a wide grid."},
        {351, "Speed-up: the building\nmakes pogglets faster."},
        {352, "Slow-down: the building\nmakes pogglets slower."},
        {353, "Mine pair with a lure:\nevery tribe comes."},
        {354, "Teleporter: place it,\nthen its other end."},
        {355, "Minefield over a\nwide grid."},
        {356, "Glue sign: pogglets\nstick in the area."},
        {357, "Sleep sign: pogglets\nnod off in the area."},
        {358, "Muster: the building\nsends its pogglets out."},
        {359, "Launcher: place it,\nthen where it throws."},
        {360, "Twin launcher: place it,\nthen where it throws."},
        {361, "Great launcher: place\nit, then its target."},
        {362, "This invention does\nnothing here."},
        {363, "This invention does\nnothing here."},
        {364, "The last stand:\nthe level's finale."},
        {365, "This invention does\nnothing here."},
        {366, "This invention does\nnothing here."},
        {367, "This invention does\nnothing here."},
        {368, "Walker guard: walkers\ndo your pogglets no harm."},
        {369, "Walker guard, and a\nburst of walkers."},
        {370, "Moves your lure\nto this place."},
        {371, "Converter: pogglets\nnearby join you."},
        {372, "Earthquake: the\nground shakes."},
        {373, "Shield: the building\nresists eviction."},
        {403, "Click outside to close."},
        {404, "Pick an invention to\nresearch here."},
        {405, "Scroll up."},
        {406, "Scroll down."},
        {407, "Breeders in the building."},
        {408, "Builders in the building."},
        {409, "Soldiers in the building."},
        {410, "Scientists in the building."},
        {411, "Take breeders out."},
        {412, "Take builders out."},
        {413, "Take soldiers out."},
        {414, "Take scientists out."},
        {416, "Click outside the\nscreen to close it."},
        {417, "Change the building's type."},
        {418, "Choose an invention."},
        {419, "Send breeders out."},
        {420, "Send builders out."},
        {421, "Send soldiers out."},
        {422, "Send scientists out."},
        {423, "Click to close."},
        // The invention bar's buttons.
        {424, "Take inventions\noff the bar."},
        {425, "Show or hide the\noverview map."},
        {427, "Double the size\nof the view."},
        {470, "Options: sound, music,\nthe advisor and more."},
        // Idle chatter of the advisor.
        {428, "Keep your tribe busy!"},
        {429, "Builders can raise\nthe ground."},
        {430, "Soldiers guard\nyour buildings."},
        {431, "Scientists find\nnew inventions."},
        {432, "More breeders,\nmore pogglets."},
        {433, "Watch out for traps!"},
        {434, "A portal leads\nto the next land."},
        {435, "Press A to send\nme away."},
        {436, "Is anybody there?"},
        // Tile hints.
        {440, "Open ground."},
        {441, "Rough ground and water."},
        {442, "A strange cell."},
        {443, "A map feature:\nwatch your pogglets!"},
        {444, "Land."},
        {445, "A block. A blast\nmay open it."},
        {452, "Leave the level? Y / N"},
        // The end of a level.
        {477, "WELL DONE"},
        {485, "YOUR TRIBE LIVES ON"},
        {493, "YOUR TRIBE IS LOST"},
        {501, "TRY AGAIN"},
        // The timed challenge: objectives by game mode, then the results.
        {256, "Every pogglet of yours alive\nat the end scores points.\n"},
        {257, "The first ## of them score nothing."},
        {258, "Send your pogglets through\n"},
        {259, "the portal before the time\n"},
        {260, "runs out: each one scores."},
        {261, "Every enemy pogglet that is\n"},
        {262, "lost in time scores points."},
        {263, "Build up your tribe: every\npogglet alive at the end scores.\n"},
        {264, "Each one through it scores."},
        {265, "The portal is hidden under\none of the blocks. Blast them!\n"},
        {266, "Lead your pogglets past\n"},
        {267, "the traps into the portal."},
        {268, "A flying machine is loose.\nEvery building hit scores,\n"},
        {269, "but your own cost you."},
        {270, "A war machine is loose.\n"},
        {271, "Every enemy lost scores,\n"},
        {272, "every one of yours costs."},
        {273, "Bonuses fall from the sky.\nEvery one lost in water scores,\n"},
        {274, "the first ## count for nothing."},
        {275, "Pogglets left: "},
        {276, "Points taken off: "},
        {277, "Score: "},
        {278, "Pogglets sent on: "},
        {279, "Enemy pogglets lost: "},
        {280, "Enemy buildings hit: "},
        {281, "Your buildings hit: "},
        {282, "Your pogglets lost: "},
        {283, "Bonuses sunk: "},
        {284, "Time limit: "},
        {285, "WELL DONE!"},
        {286, "NO SCORE THIS TIME"},
        {287, "TIMED CHALLENGE"},
    };
    return t;
}

// Counts one line more than the newlines in the text, leaving out a newline in the last place,
// which ends a line without starting another. Text 8, with one newline in the middle, gives 2.
// Text 256, with one in the middle and one at the end, also gives 2, and text 258, with its only
// newline at the end, gives 1.
int line_count(const std::string& s) {
    // An empty text has zero lines, not one, so the row of an id without a text starts with 0.
    if (s.empty()) return 0;
    int n = 1;
    // Stopping one short of the end is what leaves out the final newline. Of two newlines at the
    // end, the first is still counted, as an empty line.
    for (std::size_t i = 0; i + 1 < s.size(); ++i)
        if (s[i] == '\n') ++n;
    return n;
}

}  // namespace

// Returns its own copy of the text. An id without an entry, such as 5, gives an empty string and
// no error, so disc_message_table can ask for each row number in turn without knowing which are in
// use. A mistyped id therefore shows up only as a blank text.
std::string disc_message_text(int id) {
    const auto& t = texts();
    const auto it = t.find(id);
    // The end check has to come first, since an id that was not found has no entry to read.
    return it == t.end() ? std::string() : std::string(it->second);
}

// Lays out disc_message_rows rows of msg_row_size bytes, the row number being the text id. Byte 0
// holds the line count, byte 1 the number column, and the text starts at byte 2. Text 277 gives 1,
// 7 and its seven characters, the last a space. Text 257 gives 1 and 10, as ten characters stand
// before its marker. An id at or above disc_message_rows gets no row, though disc_message_text
// still finds it.
Bytes disc_message_table() {
    // The zero fill matters later: the copy below brings no terminator, so the bytes behind a
    // shorter text are zero only because of it. An id without a text leaves its whole row zero.
    Bytes rows(static_cast<std::size_t>(disc_message_rows) * msg_row_size, 0);
    for (int id = 0; id < disc_message_rows; ++id) {
        const std::string text = disc_message_text(id);
        std::uint8_t* row = rows.data() + static_cast<std::size_t>(id) * msg_row_size;
        // The search runs over the whole text, newlines included, so the column is an offset from
        // the first byte of the text and not from the start of a line. The marker itself stays in
        // the stored text.
        const std::size_t marker = text.find("##");
        // Cuts a text at msg_text_max bytes. A row must have room for that many plus the two
        // leading bytes, or a full-length text would run into the next row and, in the last row,
        // past the end of the buffer.
        const std::size_t n = std::min(text.size(), msg_text_max);
        row[0] = static_cast<std::uint8_t>(line_count(text));
        // Without a marker the column is the length after the cut, just behind the last stored
        // character: text 8 gives 31, from 19 characters, a newline and 11 more. The column and
        // the line count have one byte each, so both must stay at 255 or below, as the cast drops
        // higher bits without a warning.
        row[1] = static_cast<std::uint8_t>(marker == std::string::npos ? n : marker);
        std::memcpy(row + 2, text.data(), n);
    }
    return rows;
}

// Keeps the plain rows and their stored form apart, so the layout can be had from
// disc_message_table before the storing step. A change to that layout must still suit
// msg_text_table_store.
Bytes disc_message_file() {
    const Bytes rows = disc_message_table();
    return msg_text_table_store(rows);
}

Bytes disc_tile_hints(int graphics_set) {
    // Tile codes by range: open ground, rough ground and water, the cells
    // beside the features, the features' tiles, land, the blocks.
    (void)graphics_set;
    // Each row holds a tile code and the id of its hint, so 40 goes with text 440 and 1280 with
    // text 445. The codes rise from row to row and mark out ranges, so a new row belongs at its
    // place in that order.
    const MsgTileHint rows[] = {
        {40, 440}, {138, 441}, {180, 442}, {340, 443}, {1276, 444}, {1280, 445},
    };
    return msg_tile_hints_store(rows);
}

void disc_write_messages(const Disc& disc) {
    disc.write("NEWMSG", disc_message_file());
    // Sets count from 1, so the names run from LEV1HINT to LEV5HINT. Each set gets a file under
    // its own name although the rows are the same for all five, and a further set needs this limit
    // raised.
    for (int g = 1; g <= 5; ++g) disc.write("LEV" + std::to_string(g) + "HINT", disc_tile_hints(g));
}
