// Every text the game posts or shows by id, and every tile hint's text, has a
// row of its own in the disc's message file. The list below holds every place in the game's code that
// posts a text (to the advisor, as a tooltip, in a bubble, on a screen) with
// the ids it can post; the test reads the code, so a new place that posts a
// text, or one whose id expression changed, fails until it is listed here
// with its ids, and every listed id must have a text on the disc.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "interface/msg.h"
#include "interface/msg_text.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

struct Post {
    const char* file;
    const char* call;  // the function (or "tooltip_request =") and its arguments as written
    std::vector<std::pair<int, int>> ids;  // inclusive ranges; none for a helper that passes its caller's id on
};

// Functions that post or show a text by id; helpers of a file that pass an
// id on are listed with their file.
const char* const posting_functions[] = {"msg_post", "msg_text_of", "msg_text_number_inside", "msg_text_number_after",
                                         "msg_text_time", "msg_text_lines"};
const std::map<std::string, std::vector<std::string>> file_helpers = {
    {"interface/bscreen_net.cpp", {"help", "refuse"}},
    {"interface/type_screen.cpp", {"help"}},
    {"interface/pointer_playfield.cpp", {"show_target_text"}},
    {"platform/win.cpp", {"tell_local_player"}},
    {"world/frame.cpp", {"centred"}},
    {"interface/front.cpp", {"front_message"}},
};

const std::vector<Post>& posts() {
    static const std::vector<Post> p = {
        // Load and save in the network edition: told to the player.
        {"platform/win.cpp", "tell_local_player(29)", {{29, 29}}},
        {"platform/win.cpp", "tell_local_player(28)", {{28, 28}}},
        {"platform/win.cpp", "tooltip_request = text", {}},
        // The prompts over the play view; machines out of step.
        {"world/frame.cpp", "msg_text_of(id)", {}},
        {"world/frame.cpp", "centred(452)", {{452, 452}}},
        {"world/frame.cpp", "centred(61)", {{61, 61}}},
        {"world/frame.cpp", "tooltip_request = static_cast<std::int16_t>(net_status)", {{0x22, 0x22}}},
        // The land and water tool's refusals.
        {"world/map.cpp", "msg_post(q.reason, 3, player)", {{8, 10}, {18, 19}}},
        {"world/map.cpp", "msg_post(text, 3, player)", {{4, 4}, {36, 36}, {71, 71}}},
        // The timed challenge: briefing, objectives, time limit, summary.
        {"world/score.cpp", "msg_text_number_inside(id, level_settings.score_base())", {{257, 257}, {274, 274}}},
        {"world/score.cpp", "msg_text_of(id)", {{256, 274}}},
        {"world/score.cpp", "msg_text_of(287)", {{287, 287}}},
        {"world/score.cpp", "msg_text_time(284, level_settings.time_limit())", {{284, 284}}},
        {"world/score.cpp", "msg_text_of(s.title)", {{285, 286}}},
        {"world/score.cpp", "msg_text_number_after(l.text, l.value)", {{275, 283}}},
        // The invention bar's buttons and inventions.
        {"creatures/invention_bar.cpp", "msg_post(button_help[b], gesture_help, p)",
         {{312, 312}, {424, 425}, {427, 427}, {470, 470}}},
        {"creatures/invention_bar.cpp", "msg_post(static_cast<std::int16_t>(help_kind_first + kind), gesture_help, p)",
         {{323, 373}}},
        // Flying machines.
        {"things/object_control.cpp", "msg_post(51, 3, static_cast<std::uint8_t>(p))", {{51, 51}}},
        {"things/object_control.cpp", "msg_post(44, 3, static_cast<std::uint8_t>(p))", {{44, 44}}},
        // The advisor speaks what was posted to it; the idle chatter.
        {"interface/advisor.cpp", "msg_text_of(advisor_bubble)", {}},
        {"interface/advisor_tick.cpp", "msg_post(static_cast<std::int16_t>(428 + fx_random(9)), 5, static_cast<std::uint8_t>(L))",
         {{428, 436}}},
        // The building screen.
        {"interface/bscreen_net.cpp", "msg_post(text, gesture, p)", {}},
        {"interface/bscreen_net.cpp", "help(text, 3, p)", {}},
        {"interface/bscreen_net.cpp", "help(35, 4, p)", {{35, 35}}},
        {"interface/bscreen_net.cpp", "msg_post(17, 7, p)", {{17, 17}}},
        {"interface/bscreen_net.cpp", "help(416, 2, p)", {{416, 416}}},
        {"interface/bscreen_net.cpp", "help(static_cast<std::int16_t>(407 + k), 2, p)", {{407, 410}}},
        {"interface/bscreen_net.cpp", "help(static_cast<std::int16_t>(411 + k), 2, p)", {{411, 414}}},
        {"interface/bscreen_net.cpp", "help(417, 2, p)", {{417, 417}}},
        {"interface/bscreen_net.cpp", "refuse(13, p)", {{13, 13}}},
        {"interface/bscreen_net.cpp", "refuse(14, p)", {{14, 14}}},
        {"interface/bscreen_net.cpp", "help(418, 2, p)", {{418, 418}}},
        {"interface/bscreen_net.cpp", "refuse(59, p)", {{59, 59}}},
        // The exit panel.
        {"interface/exitpanel_net.cpp", "msg_post(text_lost, gesture_sad, p)", {{16, 16}}},
        {"interface/exitpanel_net.cpp", "msg_post(text_outside, gesture_point, p)", {{423, 423}}},
        {"interface/exitpanel_net.cpp", "msg_post(static_cast<std::int16_t>(text_class_first + k), gesture_point, p)",
         {{419, 422}}},
        // The end-of-level picture.
        {"interface/front.cpp", "msg_text_of(id)", {}},
        {"interface/front.cpp", "front_message(won ? 477 : 493)", {{477, 477}, {493, 493}}},
        {"interface/front.cpp", "front_message(won ? 485 : 501)", {{485, 485}, {501, 501}}},
        // The hand.
        {"interface/hand_drop.cpp", "msg_post(52, 9, static_cast<std::uint8_t>(player))", {{52, 52}}},
        // The tooltip shows what was asked for; a request of 0 is none.
        {"interface/msg.cpp", "msg_text_lines(c.tooltip_text)", {}},
        {"interface/msg.cpp", "msg_text_of(c.tooltip_text)", {}},
        {"interface/msg.cpp", "tooltip_request = 0", {}},
        {"interface/msg_text.cpp", "msg_text_of(id)", {}},
        // The panel's tools (keys 0..6 and 11) and bars.
        {"interface/panel.cpp", "msg_post(static_cast<std::int16_t>(help_tool_first + tool), gesture_help, p)",
         {{300, 306}, {311, 311}}},
        {"interface/panel.cpp", "msg_post(static_cast<std::int16_t>(help_bar_first + bar), gesture_help, p)",
         {{307, 310}}},
        // The pointer over creatures, objects, targets and placements.
        {"interface/pointer_play.cpp", "msg_post(static_cast<std::int16_t>(text_own_creature + cls), gesture_point, player)",
         {{20, 23}}},
        {"interface/pointer_play.cpp", "msg_post(static_cast<std::int16_t>(id), gesture_warn, player)", {{24, 27}}},
        // The tile hints' texts, checked with the hint tables below.
        {"interface/pointer_play.cpp", "msg_post(text, gesture_hint, player)", {}},
        {"interface/pointer_play.cpp", "msg_post(static_cast<std::int16_t>(text_object + o->kind), gesture_point, player)",
         {{85, 89}}},
        {"interface/pointer_playfield.cpp", "msg_post(text, gesture_hint, static_cast<std::uint8_t>(p))", {}},
        {"interface/pointer_playfield.cpp", "tooltip_request = text", {}},
        {"interface/pointer_playfield.cpp", "show_target_text(c, p, in_range ? text_in_range : text_out_of_range)",
         {{46, 47}}},
        {"interface/pointer_playfield.cpp", "show_target_text(c, p, text_in_range)", {{46, 46}}},
        {"interface/pointer_playfield.cpp",
         "msg_post(static_cast<std::int16_t>(text_invention_error + error_code), gesture_warn, static_cast<std::uint8_t>(p))",
         {{89, 99}}},
        {"interface/pointer_playfield.cpp",
         "msg_post(b->state == 1 ? text_other_structure : text_other_building, gesture_warn, player)",
         {{4, 4}, {71, 71}}},
        // The type and invention screens.
        {"interface/type_screen.cpp", "msg_post(text, gesture, player())", {}},
        {"interface/type_screen.cpp", "help(static_cast<std::int16_t>(313 + type), 2)", {{313, 316}}},
        {"interface/type_screen.cpp", "help(403, 2)", {{403, 403}}},
        {"interface/type_screen.cpp", "help(s.text, 2)", {{405, 406}}},
        {"interface/type_screen.cpp", "help(static_cast<std::int16_t>(323 + kind), 2)", {{323, 373}}},
        {"interface/type_screen.cpp", "help(31, 3)", {{31, 31}}},
        {"interface/type_screen.cpp", "help(404, 2)", {{404, 404}}},
    };
    return p;
}

std::string squeeze(const std::string& s) {
    std::string out;
    for (const char c : s) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else {
            out += c;
        }
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    // No blank just inside brackets.
    std::string tidy;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (out[i] == ' ' && ((i > 0 && out[i - 1] == '(') || (i + 1 < out.size() && out[i + 1] == ')'))) continue;
        tidy += out[i];
    }
    return tidy;
}

bool ident(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

bool ends_with(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::string without_comments(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s.compare(i, 2, "//") == 0) {
            while (i < s.size() && s[i] != '\n') ++i;
            out += '\n';
        } else if (s.compare(i, 2, "/*") == 0) {
            const std::size_t end = s.find("*/", i + 2);
            i = end == std::string::npos ? s.size() : end + 1;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Every posting call of the game's code, as "file|call".
std::multiset<std::string> calls_in_code() {
    const fs::path root = POG_SOURCE_DIR;
    std::multiset<std::string> found;
    for (const char* dir : {"platform", "world", "creatures", "things", "interface", "media", "network", "solo"}) {
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(root / dir))
            if (e.path().extension() == ".cpp") files.push_back(e.path());
        std::sort(files.begin(), files.end());
        for (const fs::path& f : files) {
            const std::string rel = std::string(dir) + "/" + f.filename().string();
            std::ifstream in(f);
            std::stringstream ss;
            ss << in.rdbuf();
            const std::string code = without_comments(ss.str());
            std::vector<std::string> names(std::begin(posting_functions), std::end(posting_functions));
            if (const auto it = file_helpers.find(rel); it != file_helpers.end())
                names.insert(names.end(), it->second.begin(), it->second.end());
            for (const std::string& name : names) {
                for (std::size_t at = code.find(name); at != std::string::npos; at = code.find(name, at + 1)) {
                    if (at > 0 && ident(code[at - 1])) continue;
                    std::size_t open = at + name.size();
                    while (open < code.size() && code[open] == ' ') ++open;
                    if (open >= code.size() || code[open] != '(') continue;
                    // A definition or declaration names a type just before.
                    std::size_t b = at;
                    while (b > 0 && std::isspace(static_cast<unsigned char>(code[b - 1]))) --b;
                    const std::string before = code.substr(b > 6 ? b - 6 : 0, b > 6 ? 6 : b);
                    if (ends_with(before, "void") || ends_with(before, "char*") || ends_with(before, "int") ||
                        ends_with(before, "bool"))
                        continue;
                    int depth = 0;
                    std::size_t end = open + 1;
                    for (; end < code.size(); ++end) {
                        if (code[end] == '(') ++depth;
                        if (code[end] == ')' && depth-- == 0) break;
                    }
                    found.insert(rel + "|" + squeeze(name + "(" + code.substr(open + 1, end - open - 1) + ")"));
                }
            }
            const std::string field = "tooltip_request";
            for (std::size_t at = code.find(field); at != std::string::npos; at = code.find(field, at + 1)) {
                std::size_t eq = at + field.size();
                while (eq < code.size() && code[eq] == ' ') ++eq;
                if (eq + 1 >= code.size() || code[eq] != '=' || code[eq + 1] == '=') continue;
                const std::size_t semi = code.find(';', eq);
                found.insert(rel + "|" + squeeze("tooltip_request = " + code.substr(eq + 1, semi - eq - 1)));
            }
        }
    }
    return found;
}

}  // namespace

TEST(PostedTexts, EveryPlaceThatPostsATextIsListedWithItsIds) {
    std::set<std::string> listed;
    for (const Post& p : posts()) listed.insert(std::string(p.file) + "|" + squeeze(p.call));
    const std::multiset<std::string> found = calls_in_code();
    ASSERT_GT(found.size(), 40u);  // the scan reads the code
    for (const std::string& c : found)
        EXPECT_TRUE(listed.count(c)) << "a text is posted here and not listed in tests/msg_posted_test.cpp with its ids: "
                                     << c;
    for (const std::string& l : listed) EXPECT_TRUE(found.count(l)) << "listed, but no longer in the code: " << l;
}

TEST(PostedTexts, EveryPostedIdHasATextOnTheDisc) {
    auto file = read_file(fs::path(POG_TEST_DATA_DIR) / "disc" / "PGLS" / "NEWMSG.PGL");
    std::uint32_t rows = 0;
    ASSERT_EQ(msg_text_table_restore(file, &rows), nullptr);
    std::set<int> missing;
    for (const Post& p : posts())
        for (const auto& [first, last] : p.ids)
            for (int id = first; id <= last; ++id) {
                const std::size_t at = static_cast<std::size_t>(id) * msg_row_size;
                if (static_cast<std::uint32_t>(id) >= rows || file[at + 2] == 0) missing.insert(id);
            }
    // The pointer's tile hints name their texts in each graphics set's table.
    for (int set = 1; set <= 5; ++set) {
        const auto bytes =
            read_file(fs::path(POG_TEST_DATA_DIR) / "disc" / "PGLS" / ("LEV" + std::to_string(set) + "HINT.PGL"));
        int dropped = 0;
        const auto hints = msg_tile_hints_parse(bytes, 0x7FFF, &dropped);
        EXPECT_FALSE(hints.empty()) << set;
        for (const MsgTileHint& h : hints)
            if (h.text < 0 || static_cast<std::uint32_t>(h.text) >= rows ||
                file[static_cast<std::size_t>(h.text) * msg_row_size + 2] == 0)
                missing.insert(h.text);
    }
    std::string list;
    for (const int id : missing) list += " " + std::to_string(id);
    EXPECT_TRUE(missing.empty()) << "no text on the disc for:" << list;
}
