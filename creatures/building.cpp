#include "creatures/building.h"

#include "things/object.h"
#include "world/level.h"
#include "world/map.h"

Building* building_array = nullptr;
Building* building_current = nullptr;

namespace {

void read4(ByteReader& r, std::array<std::uint8_t, 4>& a) {
    for (auto& v : a) v = r.u8();
}
void write4(ByteWriter& w, const std::array<std::uint8_t, 4>& a) {
    for (auto v : a) w.u8(v);
}

}  // namespace

void building_read(ByteReader& r, Building& b) {
    b.cell_x = r.i16();
    b.cell_y = r.i16();
    b.width = r.u8();
    b.height = r.u8();
    b.target_type = r.u8();
    b.owner = r.u8();
    read4(r, b.inside);
    b.type = r.u8();
    b.state = r.u8();
    b.assigned_total = r.u8();
    b.bob_step = r.i8();
    b.output = r.u16();
    b.invention = r.u8();
    b.total = r.u8();
    b.health = r.i16();
    b.activity = r.i16();
    b.spare = r.i16();
    b.capacity = r.u8();
    b.damaged = r.u8();
    b.output_period = r.u8();
    b.output_count = r.u8();
    b.release_pacing = r.u8();
    b.release_class = r.u8();
    b.bob_phase = r.i8();
    b.vehicle = r.u8();
    read4(r, b.leaving);
    read4(r, b.assigned);
    b.leave_timer = r.u8();
    b.leave_class = r.u8();
    read4(r, b.leave_queue);
    b.throw_timer = r.u8();
    b.throw_class = r.u8();
    read4(r, b.throw_queue);
    b.attack_pressure = r.i8();
    b.smoke = r.u8();
    b.event_timer = r.i16();
    b.shield = r.u8();
    b.outputs_left = r.u8();
    b.planned_type = r.u8();
    b.send_mode = r.u8();
    b.causer = r.u8();
    b.reserved = r.u8();
}

void building_write(ByteWriter& w, const Building& b) {
    w.i16(b.cell_x);
    w.i16(b.cell_y);
    w.u8(b.width);
    w.u8(b.height);
    w.u8(b.target_type);
    w.u8(b.owner);
    write4(w, b.inside);
    w.u8(b.type);
    w.u8(b.state);
    w.u8(b.assigned_total);
    w.i8(b.bob_step);
    w.u16(b.output);
    w.u8(b.invention);
    w.u8(b.total);
    w.i16(b.health);
    w.i16(b.activity);
    w.i16(b.spare);
    w.u8(b.capacity);
    w.u8(b.damaged);
    w.u8(b.output_period);
    w.u8(b.output_count);
    w.u8(b.release_pacing);
    w.u8(b.release_class);
    w.i8(b.bob_phase);
    w.u8(b.vehicle);
    write4(w, b.leaving);
    write4(w, b.assigned);
    w.u8(b.leave_timer);
    w.u8(b.leave_class);
    write4(w, b.leave_queue);
    w.u8(b.throw_timer);
    w.u8(b.throw_class);
    write4(w, b.throw_queue);
    w.i8(b.attack_pressure);
    w.u8(b.smoke);
    w.i16(b.event_timer);
    w.u8(b.shield);
    w.u8(b.outputs_left);
    w.u8(b.planned_type);
    w.u8(b.send_mode);
    w.u8(b.causer);
    w.u8(b.reserved);
}

std::int16_t building_site_last_x = -1;
std::int16_t building_site_last_y = -1;

std::uint8_t building_site_ok(std::int16_t px, std::int16_t py, std::uint8_t type) {
    building_site_last_x = -1;
    building_site_last_y = -1;
    if (type >= building_type_count) return 0;
    const int w = building_type_width[type];
    const int h = building_type_height[type];
    const int overlay = level_graphics_index.overlay_w[type];
    const int cx = px / 16 - w / 2;
    const int cy = py / 16 - (h - 3) - 1;
    map_probe_x = static_cast<std::int16_t>(cx * 16);
    map_probe_y = static_cast<std::int16_t>(cy * 16);
    if (cx < 0 || cy < 0 || !map_probe()) return 0;
    if (object_ground_in_rect(static_cast<std::int16_t>(cx), static_cast<std::int16_t>(cy),
                              static_cast<std::int16_t>(w), static_cast<std::int16_t>(h)))
        return 0;
    if (!(cy + h + 1 < map_height - 1 && cx + w < map_width - 1 && cy - 1 > 0 && cx - overlay > 0)) return 0;
    for (int y = cy - (h - 2); y <= cy + 4; ++y) {
        for (int x = cx - overlay; x <= cx + w - 1; ++x) {
            building_site_last_x = static_cast<std::int16_t>(x);
            building_site_last_y = static_cast<std::int16_t>(y);
            // Rows above the map (possible for the tall types) are no site.
            if (y < 0 || y >= map_height || x < 0 || x >= map_width) return 0;
            const std::uint16_t code = map_cells[map_row_offsets[y] + x];
            if (!(code <= 39 || (code >= tile_blocking_first && code <= tile_variant_last))) return 0;
        }
    }
    return 1;
}
