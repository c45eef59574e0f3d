/*
 * Turns the player's display and sound choices into a fixed byte record and back, and serves the
 * options panel's controls. Saving gathers the live state from the globals here and from the
 * sound, music, display, advisor and panel code, then serialises it. Loading decodes a whole
 * record first and only then applies it, field by field. The view size, cloud and shadow controls
 * change the same globals the record is taken from; a changed view size also asks the panel to
 * redraw.
 */
#include "platform/cfg.h"

#include <cstdio>

#include "host/host_file.h"
#include "interface/advisor.h"
#include "interface/control.h"
#include "interface/panel.h"
#include "media/music.h"
#include "platform/dd.h"
#include "platform/file.h"
#include "platform/sfx.h"

ViewInset view_inset = {0, 0};
std::uint8_t view_double = 0;
std::uint8_t opt_shadows = 1;
std::uint8_t opt_clouds = 1;
std::int32_t opt_resolution = 1;
std::int32_t opt_resolution_applied = 1;
std::uint8_t speed_setting = 1;
std::uint8_t speed_frames_per_step = POG_EDITION_SOLO ? 1 : 0;

namespace {

// Both axes have ten steps (160 / 16 and 120 / 12), so one view size number can drive the two
// insets together.
constexpr int inset_x_max = 160, inset_x_step = 16;
constexpr int inset_y_max = 120, inset_y_step = 12;

bool is_flag(std::uint8_t v) { return v <= 1; }

// For x, 48 passes (three steps of 16), while 50 fails because 50 % 16 leaves 2.
bool inset_valid(std::int16_t v, int max, int step) { return v >= 0 && v <= max && v % step == 0; }

void request_panel_redraw() {
    panel_redraw_tools = 4;
    panel_redraw_slots = 4;
    panel_full_redraw = 2;
}

PlayerControl& local_row() { return control_table[control_local_player]; }

}  // namespace

bool cfg_read(ByteReader& r, ConfigRecord& rec) {
    // Decoding goes into a temporary, because a short input shows only in the single r.ok() test
    // after the last field; rec is assigned after that test. The field order must stay the same as
    // in cfg_write.
    ConfigRecord t{};
    t.sfx_volume = r.u32();
    t.music_volume = r.u32();
    t.inset_x = r.i16();
    t.inset_y = r.i16();
    t.display_mode = r.u8();
    t.view_double = r.u8();
    t.sfx_on = r.u8();
    t.music_on = r.u8();
    t.clouds = r.u8();
    t.shadows = r.u8();
    t.advisor_shown = r.u8();
    t.panel_side = r.u8();
    t.speed_setting = r.u8();
    t.speed_frames_per_step = r.u8();
    if (!r.ok()) return false;
    rec = t;
    return true;
}

// Fields go out one by one rather than as a copy of the struct: they add up to 22 bytes, while the
// struct itself may be padded to 24 to keep its 32-bit members aligned.
void cfg_write(ByteWriter& w, const ConfigRecord& rec) {
    w.u32(rec.sfx_volume);
    w.u32(rec.music_volume);
    w.i16(rec.inset_x);
    w.i16(rec.inset_y);
    w.u8(rec.display_mode);
    w.u8(rec.view_double);
    w.u8(rec.sfx_on);
    w.u8(rec.music_on);
    w.u8(rec.clouds);
    w.u8(rec.shadows);
    w.u8(rec.advisor_shown);
    w.u8(rec.panel_side);
    w.u8(rec.speed_setting);
    w.u8(rec.speed_frames_per_step);
}

void cfg_collect(ConfigRecord& rec) {
    rec.sfx_volume = static_cast<std::uint32_t>(sfx_volume_get());
    rec.music_volume = static_cast<std::uint32_t>(music_volume_get());
    rec.inset_x = view_inset.x;
    rec.inset_y = view_inset.y;
    rec.display_mode = dd_display_mode;
    rec.view_double = view_double;
    rec.sfx_on = static_cast<std::uint8_t>(sfx_enabled_get());
    rec.music_on = static_cast<std::uint8_t>(music_on_get());
    rec.clouds = opt_clouds;
    rec.shadows = opt_shadows;
    rec.advisor_shown = static_cast<std::uint8_t>(advisor_shown());
    rec.panel_side = local_row().panel_side;
    rec.speed_setting = speed_setting;
    rec.speed_frames_per_step = speed_frames_per_step;
}

// Every stored value is tested on its own, so one bad field does not stop the others. Where the
// other module offers only a toggle, the stored value is compared with the current one first;
// toggling without that test would reverse a setting that already matched.
void cfg_apply(const ConfigRecord& rec) {
    // 1. Volumes through their setters.
    if (rec.sfx_volume <= static_cast<std::uint32_t>(sfx_volume_max)) sfx_volume_set(static_cast<int>(rec.sfx_volume));
    // The comparison is unsigned, so a stored value with its top bit set counts as huge and is
    // refused before the cast to int could make it negative.
    if (rec.music_volume <= static_cast<std::uint32_t>(music_volume_max))
        music_volume_set(static_cast<int>(rec.music_volume));
    // 2. View insets; a value off the grid would cut a negative or ragged border.
    if (inset_valid(rec.inset_x, inset_x_max, inset_x_step)) view_inset.x = rec.inset_x;
    if (inset_valid(rec.inset_y, inset_y_max, inset_y_step)) view_inset.y = rec.inset_y;
    // 3. Display mode: switch when the stored one is the other mode.
    if ((rec.display_mode == 1 || rec.display_mode == 2) && rec.display_mode != dd_display_mode)
        dd_toggle_resolution();
    // 4. Pixel doubling.
    if (is_flag(rec.view_double)) view_double = rec.view_double;
    // 5. Sound effects: toggled when different.
    if (is_flag(rec.sfx_on) && rec.sfx_on != (sfx_enabled_get() ? 1 : 0)) sfx_enabled_toggle();
    // 6. Music: only the switch is flipped; nothing starts or stops here.
    if (is_flag(rec.music_on) && rec.music_on != (music_on ? 1 : 0)) music_on = music_on ? 0 : 1;
    // 7. Clouds and shadows.
    if (is_flag(rec.clouds)) opt_clouds = rec.clouds;
    if (is_flag(rec.shadows)) opt_shadows = rec.shadows;
    // 8. Advisor: toggled when different.
    if (is_flag(rec.advisor_shown) && rec.advisor_shown != (advisor_shown() ? 1 : 0)) advisor_toggle();
    // The single-player edition keeps its game speed here too, before the panel.
    if constexpr (POG_EDITION_SOLO) {
        // Zero keeps the current setting, but a value above 4 is brought down rather than refused:
        // a stored 9 gives 4.
        if (rec.speed_setting >= 1) speed_setting = rec.speed_setting > 4 ? 4 : rec.speed_setting;
        // Zero is refused because it means a step every frame, which belongs to the network
        // edition.
        if (rec.speed_frames_per_step >= 1)
            speed_frames_per_step = rec.speed_frames_per_step;
    }
    // 9. The local player's panel side, and the panel placed again.
    if (rec.panel_side <= 3) local_row().panel_side = rec.panel_side;
    // Runs even when the side was refused, and comes last so that it sees the new display mode and
    // side.
    panel_place();
}

void cfg_save() {
    ConfigRecord rec{};
    // The record is complete in memory before the file is opened, because opening with "wb"
    // empties the old file at once.
    cfg_collect(rec);
    ByteWriter w;
    cfg_write(w, rec);
    std::FILE* f = file_open(cfg_file_name, "wb");
    std::fwrite(w.data().data(), 1, w.size(), f);
    file_close(&f);
}

void cfg_load() {
    // A missing file fails this size test too, so file_open, which is fatal on failure, is not
    // reached for it.
    if (host_file_size(cfg_file_name) != static_cast<std::int64_t>(cfg_record_size)) return;
    std::uint8_t bytes[cfg_record_size];
    std::FILE* f = file_open(cfg_file_name, "rb");
    const std::size_t got = std::fread(bytes, 1, sizeof bytes, f);
    file_close(&f);
    ByteReader r(bytes, got);
    ConfigRecord rec{};
    // The count is tested again because the file may have changed between the size query and the
    // read.
    if (got != cfg_record_size || !cfg_read(r, rec)) return;
    cfg_apply(rec);
}

// An inset of 0 gives size 10, the largest view; an inset of 48 gives (160 - 48) / 16 = 7.
int view_size_get() { return (inset_x_max - view_inset.x) / inset_x_step; }

void view_size_set(int value) {
    if (value < 0) value = 0;
    if (value > 10) value = 10;
    // Size 7 gives x = 160 - 112 = 48 and y = 120 - 84 = 36.
    const auto x = static_cast<std::int16_t>(inset_x_max - inset_x_step * value);
    const auto y = static_cast<std::int16_t>(inset_y_max - inset_y_step * value);
    if (x == view_inset.x && y == view_inset.y) return;
    view_inset = {x, y};
    request_panel_redraw();
}

void view_size_grow() {
    // Only x is tested, which relies on both insets standing at the same step, as view_size_set
    // leaves them.
    if (view_inset.x <= 0) return;
    view_inset.x = static_cast<std::int16_t>(view_inset.x - inset_x_step);
    view_inset.y = static_cast<std::int16_t>(view_inset.y - inset_y_step);
    request_panel_redraw();
}

void view_size_shrink() {
    if (view_inset.x >= inset_x_max) return;
    view_inset.x = static_cast<std::int16_t>(view_inset.x + inset_x_step);
    view_inset.y = static_cast<std::int16_t>(view_inset.y + inset_y_step);
    request_panel_redraw();
}

int opt_shadows_get() { return opt_shadows; }
int opt_clouds_get() { return opt_clouds; }
void opt_shadows_toggle() { opt_shadows = opt_shadows == 1 ? 0 : 1; }
void opt_clouds_toggle() { opt_clouds = opt_clouds == 1 ? 0 : 1; }

namespace {

void resolution_apply() {
    // The display offers only a toggle, so the wanted value is compared with the last applied one;
    // without this, pressing up at the top end would switch the mode.
    if (opt_resolution == opt_resolution_applied) return;
    dd_toggle_resolution();
    opt_resolution_applied = opt_resolution;
}

}  // namespace

int opt_resolution_get() { return opt_resolution; }
// Only stores the value; the display follows at the next step up or down, through
// resolution_apply.
void opt_resolution_set(int value) { opt_resolution = value; }

void opt_resolution_up() {
    if (opt_resolution < 1) ++opt_resolution;
    if (opt_resolution > 1) opt_resolution = 1;
    resolution_apply();
}

void opt_resolution_down() {
    if (opt_resolution > 0) --opt_resolution;
    if (opt_resolution < 0) opt_resolution = 0;
    resolution_apply();
}

int opt_inert_get() { return 0; }
void opt_inert_set(int) {}
void opt_inert_up() {}
void opt_inert_down() {}
