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

const std::map<int, const char*>& texts() {
    static const std::map<int, const char*> t = {
        // Refusals and help of the play field.
        {4, "That building belongs\nto another tribe."},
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
        {307, "Inventions ready to use."},
        {308, "The inventions list."},
        {309, "Options."},
        {313, "Breeders' building."},
        {314, "Builders' building."},
        {315, "Soldiers' building."},
        {316, "Scientists' building."},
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

int line_count(const std::string& s) {
    if (s.empty()) return 0;
    int n = 1;
    for (std::size_t i = 0; i + 1 < s.size(); ++i)
        if (s[i] == '\n') ++n;
    return n;
}

}  // namespace

std::string disc_message_text(int id) {
    const auto& t = texts();
    const auto it = t.find(id);
    return it == t.end() ? std::string() : std::string(it->second);
}

Bytes disc_message_table() {
    Bytes rows(static_cast<std::size_t>(disc_message_rows) * msg_row_size, 0);
    for (int id = 0; id < disc_message_rows; ++id) {
        const std::string text = disc_message_text(id);
        std::uint8_t* row = rows.data() + static_cast<std::size_t>(id) * msg_row_size;
        const std::size_t marker = text.find("##");
        const std::size_t n = std::min(text.size(), msg_text_max);
        row[0] = static_cast<std::uint8_t>(line_count(text));
        row[1] = static_cast<std::uint8_t>(marker == std::string::npos ? n : marker);
        std::memcpy(row + 2, text.data(), n);
    }
    return rows;
}

Bytes disc_message_file() {
    const Bytes rows = disc_message_table();
    return msg_text_table_store(rows);
}

Bytes disc_tile_hints(int graphics_set) {
    // Tile codes by range: open ground, rough ground and water, the cells
    // beside the features, the features' tiles, land, the blocks.
    (void)graphics_set;
    const MsgTileHint rows[] = {
        {40, 440}, {138, 441}, {180, 442}, {340, 443}, {1276, 444}, {1280, 445},
    };
    return msg_tile_hints_store(rows);
}

void disc_write_messages(const Disc& disc) {
    disc.write("NEWMSG", disc_message_file());
    for (int g = 1; g <= 5; ++g) disc.write("LEV" + std::to_string(g) + "HINT", disc_tile_hints(g));
}
