/*
 * Turns the slot table into the players file and back, and lets the front end fill or free a slot.
 * Loading goes through profile_parse, which checks a scratch table before it replaces
 * profile_table; creating and deleting change one row in place and then write the whole table
 * again. A row's progress name ties it to the progress file kept for that slot.
 * profile_load_players has to run before a slot is edited, since a save writes whatever the table
 * holds.
 */
#include "interface/profile.h"

#include <cstdio>
#include <cstring>

#include "host/host.h"
#include "interface/progress.h"
#include "interface/save_file.h"
#include "platform/font.h"

std::array<PlayerProfile, profile_slots> profile_table{};
PlayerProfile profile_current{};
int front_profile_index = -1;
std::uint8_t front_name_entry = 0;
char front_name_buffer[13] = {};
std::int32_t front_name_pos = 0;

namespace {

constexpr const char* players_file = "PLAYERS";

void set_progress_name(PlayerProfile& row, int slot) {
    // The array goes to disk whole, so clearing it first keeps bytes of an earlier name out of the
    // file. Slot 3 gives "GLI3" and twelve zeros.
    row.progress_name.fill(0);
    std::snprintf(row.progress_name.data(), row.progress_name.size(), "GLI%d", slot);
}

}  // namespace

const char* profile_all_open_name() {
    const char* v = host_setting("ALL_OPEN_NAME");
    return v && *v ? v : "q738265047Tm";
}

// The reads follow the stored order with no padding: 13 + 3 + 8 + 16 + 1 = 41 bytes.
// profile_write_row must keep the same order and widths, or saved files stop loading.
void profile_read_row(ByteReader& r, PlayerProfile& row) {
    r.bytes(row.name.data(), row.name.size());
    r.bytes(row.unused.data(), row.unused.size());
    r.bytes(row.reserved.data(), row.reserved.size());
    r.bytes(row.progress_name.data(), row.progress_name.size());
    row.free_flag = r.u8();
}

void profile_write_row(ByteWriter& w, const PlayerProfile& row) {
    w.bytes(row.name.data(), row.name.size());
    w.bytes(row.unused.data(), row.unused.size());
    w.bytes(row.reserved.data(), row.reserved.size());
    w.bytes(row.progress_name.data(), row.progress_name.size());
    w.u8(row.free_flag);
}

PlayerProfile profile_default_row(int slot) {
    PlayerProfile row{};
    set_progress_name(row, slot);
    row.free_flag = 1;
    return row;
}

bool profile_parse(std::span<const std::uint8_t> bytes, std::array<PlayerProfile, profile_slots>& table,
                   std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    if (bytes.size() != profile_file_size)
        return fail("it holds " + std::to_string(bytes.size()) + " bytes instead of " +
                    std::to_string(profile_file_size));
    std::array<PlayerProfile, profile_slots> rows{};
    ByteReader r(bytes);
    for (int s = 0; s < profile_slots; ++s) {
        PlayerProfile& row = rows[static_cast<std::size_t>(s)];
        profile_read_row(r, row);
        // Ends a name that fills all 13 bytes, so that strcmp and other C string uses stop inside
        // the array.
        row.name[row.name.size() - 1] = 0;
        if (row.free_flag > 1)
            return fail("slot " + std::to_string(s) + " has the free flag " + std::to_string(row.free_flag));
        // The progress file's name is used as a path: only the slot's own.
        const PlayerProfile expect = profile_default_row(s);
        // Five bytes take in the terminator too: for slot 3 they are G, L, I, 3 and zero, so
        // "GLI35" is refused.
        if (std::memcmp(row.progress_name.data(), expect.progress_name.data(), 5) != 0)
            return fail("slot " + std::to_string(s) + " names a progress file other than GLI" + std::to_string(s));
    }
    if (!r.ok()) return fail("it is cut short");
    table = rows;
    return true;
}

std::vector<std::uint8_t> profile_serialize(const std::array<PlayerProfile, profile_slots>& table) {
    ByteWriter w;
    for (const PlayerProfile& row : table) profile_write_row(w, row);
    return w.take();
}

void profile_save_players() { save_file_replace(players_file, profile_serialize(profile_table)); }

void profile_load_players() {
    std::vector<std::uint8_t> bytes;
    if (save_file_read(players_file, bytes)) {
        std::string why;
        if (profile_parse(bytes, profile_table, &why)) return;
        save_file_report("The players file %s.PGL is damaged (%s); every player slot is made new.", players_file,
                         why.c_str());
    }
    // A missing and a damaged file both end up here. progress_create_default fills progress_table
    // as well as writing the slot's file, so after this loop that table holds default progress.
    for (int s = 0; s < profile_slots; ++s) {
        profile_table[static_cast<std::size_t>(s)] = profile_default_row(s);
        char name[16];
        std::snprintf(name, sizeof name, "GLI%d", s);
        progress_create_default(name);
    }
    profile_save_players();
}

void profile_create() {
    if (!key_line_edit(front_name_buffer, 12, &front_name_pos)) return;
    if (front_name_buffer[0] == 0 || front_profile_index < 0 || front_profile_index >= profile_slots) {
        front_name_entry = 0;
        std::memset(front_name_buffer, 0, sizeof front_name_buffer);
        front_name_pos = 0;
        front_profile_index = -1;
        return;
    }
    const int slot = front_profile_index;
    PlayerProfile& row = profile_table[static_cast<std::size_t>(slot)];
    row.name.fill(0);
    std::memcpy(row.name.data(), front_name_buffer, row.name.size() - 1);
    row.unused.fill(0);
    row.reserved.fill(0);
    set_progress_name(row, slot);
    row.free_flag = 0;
    // The new file becomes the one in use before it is created. The create calls below leave its
    // contents in progress_table, so name and table agree.
    std::snprintf(progress_file_name, sizeof progress_file_name, "%s", row.progress_name.data());
    if (std::strcmp(row.name.data(), profile_all_open_name()) == 0)
        progress_create_all_open(progress_file_name);
    else
        progress_create_default(progress_file_name);
    // The progress file is written by now; a stop before this save leaves the old players file,
    // with the slot as it was.
    profile_save_players();
    profile_current = row;
    front_name_entry = 0;
}

void profile_delete(int slot) {
    if (slot < 0 || slot >= profile_slots) return;
    PlayerProfile& row = profile_table[static_cast<std::size_t>(slot)];
    // The progress name stays in the row because profile_parse demands it of free slots too.
    row.free_flag = 1;
    row.name.fill(0);
    profile_save_players();
}
