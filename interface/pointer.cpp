/*
 * Resets the row at control_current and tests its map position against object_current or
 * thing_current, which callers set first; each test both returns its result and leaves it in
 * pointer_hits.
 */
#include "interface/pointer.h"

#include "interface/control.h"
#include "things/object.h"
#include "things/thing.h"

PointerContext pointer_hits{};

void pointer_reset() {
    PlayerControl& c = *control_current;
    c.map_x = c.map_y = 0;
    c.pointer_x = c.pointer_y = 0;
    c.mouse_dx = c.mouse_dy = 0;
    c.buttons = 0;
    c.zoom = 320;
    c.cursor = 0;
    c.steer_active = 0;
    control_world_reset();
}

std::uint8_t pointer_hover_object() {
    const PlayerControl& c = *control_current;
    const SpecialObject* o = object_current;
    // With o->x at 100, map_x 100 to 131 hits and 132 misses.
    pointer_hits.over_object =
        o && o->x <= c.map_x && c.map_x < o->x + 32 && o->y <= c.map_y && c.map_y < o->y + 32 ? 1 : 0;
    return pointer_hits.over_object;
}

std::uint8_t pointer_hover_thing() {
    const PlayerControl& c = *control_current;
    const Thing* t = thing_current;
    // A null thing_current gives 0, so no earlier hit lingers.
    pointer_hits.over_thing =
        t && t->x <= c.map_x && c.map_x < t->x + 16 && t->y <= c.map_y && c.map_y < t->y + 16 ? 1 : 0;
    return pointer_hits.over_thing;
}
