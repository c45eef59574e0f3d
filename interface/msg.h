// Messages and tooltips: the speech bubble texts are drawn in, the tooltip at
// the corner of the play area, and the level's tile-hint table.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The current row's tooltip: a request for the text on show tops its time up
// (to the full duration below the half mark, else by half the duration, only
// once the time has fallen below the top-up mark); another text replaces it
// for the full duration.
void msg_tooltip_update();
// Every tick, for the current player: the tooltip's time runs down while the
// player's advisor is hidden and is cut to 0 while it is shown; at 0 the
// tooltip goes.
void msg_tooltip_countdown();
// Posts a text to the player's advisor with the gesture it plays.
void msg_post(std::int16_t text, std::uint8_t gesture, std::uint8_t player);

// Draws a speech bubble round a text with the advisor layout's pieces (from
// the advisor picture) and the text in the small font. Mode 1 anchors the
// bubble's right edge at x and raises a text higher than one line; any other
// mode puts its top-left corner at (x, y). A width or height of -1 takes the
// text's measured size. Screen coordinates; every piece is clipped to the
// screen above the view area's bottom.
void msg_draw_bubble(const char* text, int x, int y, int mode, int width = -1, int height = -1);
// The size of the bubble msg_draw_bubble draws for a text of the given size.
struct MsgBubbleSize {
    int columns, rows;   // middle pieces across and down
    int width, height;   // pixels
};
MsgBubbleSize msg_bubble_size(int text_width, int text_height);
// The local tooltip, when one is up, in a bubble at the corner of the play
// area beside the docked panel.
void msg_tooltip_draw();

// One row of the tile-hint table: tiles below highest_code (and above the
// previous row's) have the hint text.
struct MsgTileHint {
    std::int16_t highest_code;
    std::int16_t text;
};
// The level's tile hints, without the end row.
extern std::vector<MsgTileHint> msg_tile_hints;
// Reads a stored tile-hint table: rows of {i16 highest code, i16 text id}
// up to the row whose first value is 0x6789 or the end of the bytes. Rows
// whose text is outside the message table (text_rows rows) are dropped and
// counted in *dropped.
std::vector<MsgTileHint> msg_tile_hints_parse(std::span<const std::uint8_t> bytes, std::uint32_t text_rows,
                                              int* dropped);
// The stored form of a table (with its end row).
std::vector<std::uint8_t> msg_tile_hints_store(std::span<const MsgTileHint> rows);
// Level set-up: loads the table named by the graphics index (slot 14). A
// level without one has no hints; rows with unknown texts are dropped, with a
// line in the log.
void msg_load_tile_hints();
void msg_free_tile_hints();
// The hint of a tile: the text of the first row whose highest code is above
// the tile, or 0.
std::int16_t msg_tile_hint_text(int tile);
