/*
 * Keeps the level rows of the progress in use and moves them between memory and a named file. A
 * load checks the bytes in a scratch table before copying them to progress_table; when that fails,
 * a starting table is built and written at once. The starting tables are made alike: fill_rows
 * gives all rows one state, open_range overwrites a span, and progress_save stores the result.
 * Creating a file therefore also replaces the table in memory.
 */
#include "interface/progress.h"

#include <cstdio>

#include "creatures/research.h"
#include "interface/front_map.h"
#include "interface/save_file.h"

namespace {

std::array<LevelProgress, progress_levels> progress_empty() {
    std::array<LevelProgress, progress_levels> t{};
    for (LevelProgress& row : t) {
        row.state = progress_locked;
        // Kind 0 is a real invention, so an empty place needs its own mark; the zeros from t{}
        // would hand out kind 0.
        for (auto& player : row.inventions) player.fill(invention_kind_none);
    }
    return t;
}

bool state_known(std::uint8_t s) {
    return s == progress_locked || s == progress_extra_open || s == progress_extra_won || s == progress_completed ||
           s == progress_completed_solo || s == progress_open;
}

// Every row to state, the player fields to nothing carried.
void fill_rows(std::uint8_t state) {
    // Starting from an empty table drops units and inventions left by the progress used before.
    progress_table = progress_empty();
    for (LevelProgress& row : progress_table) row.state = state;
}

// Both ends count: 120 to 149 changes 30 rows. Fill the table first, since fill_rows would undo
// the range.
void open_range(int first, int last, std::uint8_t state) {
    for (int n = first; n <= last; ++n) progress_table[static_cast<std::size_t>(n)].state = state;
}

}  // namespace

std::array<LevelProgress, progress_levels> progress_table = progress_empty();
char progress_file_name[16] = {};

void progress_read_row(ByteReader& r, LevelProgress& row) {
    // A row is 1 + 16 + 24 + 4 = 45 bytes, stored player by player within each block;
    // progress_write_row has to match this order.
    row.state = r.u8();
    for (auto& p : row.extra_units)
        for (auto& v : p) v = r.u8();
    for (auto& p : row.inventions)
        for (auto& v : p) v = r.u8();
    for (auto& v : row.extra_class0) v = r.u8();
}

void progress_write_row(ByteWriter& w, const LevelProgress& row) {
    w.u8(row.state);
    for (const auto& p : row.extra_units)
        for (const auto v : p) w.u8(v);
    for (const auto& p : row.inventions)
        for (const auto v : p) w.u8(v);
    for (const auto v : row.extra_class0) w.u8(v);
}

bool progress_parse(std::span<const std::uint8_t> bytes, std::array<LevelProgress, progress_levels>& table,
                    std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    if (bytes.size() != progress_file_size)
        return fail("it holds " + std::to_string(bytes.size()) + " bytes instead of " +
                    std::to_string(progress_file_size));
    std::array<LevelProgress, progress_levels> rows{};
    ByteReader r(bytes);
    for (int n = 0; n < progress_levels; ++n) {
        LevelProgress& row = rows[static_cast<std::size_t>(n)];
        progress_read_row(r, row);
        if (!state_known(row.state))
            return fail("level " + std::to_string(n) + " has the unknown state " + std::to_string(row.state));
        for (const auto& p : row.inventions)
            for (const auto kind : p)
                if (kind != invention_kind_none && kind >= invention_kind_count)
                    return fail("level " + std::to_string(n) + " carries the unknown invention " +
                                std::to_string(kind));
    }
    if (!r.ok()) return fail("it is cut short");
    table = rows;
    return true;
}

std::vector<std::uint8_t> progress_serialize(const std::array<LevelProgress, progress_levels>& table) {
    ByteWriter w;
    for (const LevelProgress& row : table) progress_write_row(w, row);
    return w.take();
}

void progress_save(const char* name) { save_file_replace(name, progress_serialize(progress_table)); }

bool progress_load(const char* name) {
    std::vector<std::uint8_t> bytes;
    // This reason stands when save_file_read fails; once the file is read, a failing
    // progress_parse puts its own in place.
    std::string why = "it does not exist";
    if (save_file_read(name, bytes) && progress_parse(bytes, progress_table, &why)) return true;
    save_file_report("The progress file %s.PGL is damaged (%s); a new one is made.", name, why.c_str());
    progress_create_default(name);
    return false;
}

void progress_create_default(const char* name) {
    fill_rows(progress_locked);
    open_range(120, 149, progress_extra_open);
    // Entries from front_entry_end up are passed over. The first one below it is taken as a level
    // number and opened, and the break keeps it to that one level.
    for (const std::uint8_t entry : front_level_order) {
        if (entry < front_entry_end) {
            progress_table[entry].state = progress_open;
            break;
        }
    }
    progress_save(name);
}

void progress_create_net(const char* name) {
    std::vector<std::uint8_t> bytes;
    // A file that can be read is left alone without a look at its contents, and progress_table is
    // not filled from it, so the caller still has to load it.
    if (save_file_read(name, bytes)) return;
    fill_rows(progress_locked);
    open_range(150, 179, progress_open);
    progress_save(name);
}

void progress_create_all_open(const char* name) {
    fill_rows(progress_completed);
    open_range(120, 149, progress_extra_open);
    progress_save(name);
}

#if !POG_EDITION_SOLO

// The single-player edition's form (the chosen player's own file) is in
// solo/front.cpp.
void progress_load_net() {
    std::snprintf(progress_file_name, sizeof progress_file_name, "%s", "glinet");
    progress_create_net(progress_file_name);
    std::vector<std::uint8_t> bytes;
    std::string why = "it cannot be read";
    if (save_file_read(progress_file_name, bytes) && progress_parse(bytes, progress_table, &why)) return;
    // A damaged shared file is made again from scratch.
    save_file_report("The progress file %s.PGL is damaged (%s); a new one is made.", progress_file_name,
                     why.c_str());
    // progress_create_net would return at once while the damaged file can still be read, so its
    // steps are repeated here to overwrite the file.
    fill_rows(progress_locked);
    open_range(150, 179, progress_open);
    progress_save(progress_file_name);
}

#endif
