/*
 * Draws team-coloured markers over occupied buildings and set lure flags by filling the shared
 * gfx_blit request and passing it to the blitter. building_draw_markers picks one animation frame
 * for the whole pass, and marker_blit places one 16-pixel square at a time. The destination in
 * gfx_blit must be set beforehand, since marker_blit leaves it as it finds it.
 */
#include "creatures/building_screen.h"

#include "creatures/building.h"
#include "creatures/lure.h"
#include "platform/cfg.h"
#include "platform/gfx.h"
#include "platform/gfx_blit.h"
#include "world/level.h"
#include "world/tick.h"

namespace {

void marker_blit(std::int16_t x, std::int16_t y, std::uint8_t team, std::uint16_t frame) {
    BlitParams& b = gfx_blit;
    b.source = level_sprites16;
    b.source_stride = level_sprites16->width;
    b.source_x = 0;
    b.source_y = static_cast<std::int16_t>(frame * 16);
    b.world_x = x;
    b.world_y = y;
    b.width = 16;
    b.height = 16;
    if (b.destination) b.destination_stride = b.destination->width;
    if (!gfx_clip_blit()) return;
    b.colour = team;
    if (view_double)
        gfx_blit_team_2x();
    else
        gfx_blit_team();
}

}  // namespace

void building_draw_markers() {
    if (!level_sprites16 || !gfx_blit.destination) return;
    // The sheet must reach the bottom of the last marker frame, (340 + 4) * 16 = 5504 rows.
    if (level_sprites16->height < (building_marker_first_frame + 4) * 16) return;
    // Each frame lasts two ticks: ticks 6 and 7 give 343, and tick 8 wraps to 340.
    const auto frame = static_cast<std::uint16_t>(building_marker_first_frame + (game_tick_count / 2) % 4);
    if (building_array)
        for (int i = 0; i <= level_building_capacity && building_array[i].cell_x != level_free_marker; ++i) {
            const Building& b = building_array[i];
            if (b.state != building_state_building || b.total == 0 || b.type >= building_type_count || b.owner > 3)
                continue;
            marker_blit(static_cast<std::int16_t>(b.cell_x * 16 + level_graphics_index.building_marker_dx[b.type]),
                        static_cast<std::int16_t>(b.cell_y * 16 + level_graphics_index.building_marker_dy[b.type]),
                        b.owner, frame);
        }
    for (std::uint8_t p = 0; p < 4; ++p)
        if (map_lure_flags[p].set) marker_blit(map_lure_flags[p].x, map_lure_flags[p].y, p, frame);
}
