#include "world/feature.h"

MapFeature* feature_array = nullptr;
std::uint16_t feature_capacity = 0;

void feature_read(ByteReader& r, MapFeature& f) {
    f.cell_x = r.i16();
    f.cell_y = r.i16();
    f.w = r.u8();
    f.h = r.u8();
    f.type = r.u8();
    f.uses = r.u8();
    f.animation = r.i16();
    f.param = r.u8();
    r.skip(1);
    f.linked_cell_x = r.i16();
    f.linked_cell_y = r.i16();
}

void feature_write(ByteWriter& w, const MapFeature& f) {
    w.i16(f.cell_x);
    w.i16(f.cell_y);
    w.u8(f.w);
    w.u8(f.h);
    w.u8(f.type);
    w.u8(f.uses);
    w.i16(f.animation);
    w.u8(f.param);
    w.zeros(1);
    w.i16(f.linked_cell_x);
    w.i16(f.linked_cell_y);
}
