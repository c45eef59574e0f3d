/*
 * Turns typed text into queued commands, rebuilds lines from the chunks that come in, and draws
 * both over the play view. A key opens the input, the line editor fills it, and the finished line
 * goes to chat_send, which cuts it up into cmd_outgoing. On the receiving side chat_take_chunk
 * appends each chunk to its sender's slot, so the chunks of a line must be handled in sending
 * order. The stamp links receiver and overlay: the last chunk sets it, and drawing clears it once
 * the line has aged out.
 */
#include "network/chat.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "interface/control.h"
#include "interface/panel.h"
#include "platform/dd.h"
#include "platform/font.h"
#include "platform/gfx.h"
#include "platform/gfx_blit.h"
#include "world/level.h"

#include "network/cmd.h"
#include "network/net.h"
#include "network/turn.h"
#include "world/session.h"
#include "world/tick.h"

std::array<ChatLine, 4> chat_lines{};
std::uint8_t chat_input_open = 0;
std::uint8_t chat_input_recipient = 4;
std::int32_t chat_input_cursor = 0;
std::array<char, chat_text_size> chat_input_text{};
// A key's position is the recipient number chat_key stores, so reordering the keys redirects the
// messages.
const std::array<std::uint32_t, 5> chat_keys{'Z', 'X', 'C', 'V', 'B'};
std::uint8_t chat_show_players = 0;
ChatTextLookup chat_text_lookup = nullptr;

void chat_reset() {
    // Fresh lines have complete at 1, so the next chunk starts a new line instead of continuing a
    // half-received one.
    chat_lines = {};
    chat_input_open = 0;
    chat_input_recipient = 4;
    chat_input_cursor = 0;
    chat_input_text = {};
    chat_show_players = 0;
}

void chat_send(const char* text, std::uint8_t recipient) {
    const std::size_t len = strnlen(text, chat_text_size - 1);
    const std::size_t n = len / chat_chunk_chars + 1;
    // Division plus one gives 40 characters 3 chunks and 78 characters 6; exactly 15 characters
    // take 2, the second holding no text but the end mark.
    Command* last = nullptr;
    for (std::size_t i = 0; i < n; ++i) {
        Command* slot = cmd_next_free(cmd_outgoing);
        cmd_outgoing_next = slot;
        if (!slot) break;
        cmd_begin(31, static_cast<std::uint8_t>(net_local_player));
        cmd_scratch.sub_turn = static_cast<std::uint16_t>(cmd_scratch.sub_turn + i);
        cmd_scratch.set_u8(8, i + 1 == n ? 1 : 0);
        cmd_scratch.set_u8(9, recipient);
        for (std::size_t k = 0; k < chat_chunk_chars && i * chat_chunk_chars + k < len; ++k)
            cmd_scratch.set_u8(10 + k, static_cast<std::uint8_t>(text[i * chat_chunk_chars + k]));
        *slot = cmd_scratch;
        last = slot;
        cmd_outgoing_next = cmd_next_free(cmd_outgoing);
    }
    // If the queue filled up midway, the last chunk queued is still marked as unfinished. Marking
    // it final lets the receiver show the shortened line and keeps the sender's next line from
    // being appended to it.
    if (last) last->set_u8(8, 1);
}

void chat_take_chunk(const Command& c) {
    const std::uint8_t recipient = c.u8_at(9);
    const bool to_me = recipient == net_local_player;
    // A player's own line to all is dropped here, so it is not shown back to its sender.
    const bool to_all = recipient == 4 && c.player != net_local_player;
    if (!(to_me || to_all) || c.player >= 4) return;
    ChatLine& line = chat_lines[c.player];
    std::size_t at = 0;
    // The previous line was finished, so this chunk opens a new one; stamp 0 hides it until its
    // last chunk arrives.
    if (line.complete == 1) {
        line.text = {};
        line.stamp = 0;
    } else {
        at = strnlen(line.text.data(), chat_text_size);
    }
    // Stops at 78 characters, which leaves the last byte for the terminator.
    for (std::size_t k = 0; k < chat_chunk_chars && at < chat_text_size - 1; ++k) {
        const char ch = static_cast<char>(c.u8_at(10 + k));
        if (ch == 0) break;
        line.text[at++] = ch;
    }
    line.text[at] = 0;
    line.complete = c.u8_at(8) == 1 ? 1 : 0;
    if (line.complete) line.stamp = c.stamp;
}

int chat_keyboard() {
    if (!chat_input_open || game_running != 1) return 0;
    const int sent = key_line_edit(chat_input_text.data(), chat_text_size - 1, &chat_input_cursor);
    if (sent) {
        chat_input_open = 0;
        if (chat_input_text[0] != 0) chat_send(chat_input_text.data(), chat_input_recipient);
    }
    // Also 1 in the frame that closes the input, so the finishing key still counts as taken.
    return 1;
}

int chat_key(int key) {
    for (std::size_t i = 0; i < chat_keys.size(); ++i) {
        if (static_cast<std::uint32_t>(key) != chat_keys[i]) continue;
        if (i == net_local_player) return 1;  // nobody chats with themselves
        chat_input_open = 1;
        chat_input_cursor = 0;
        chat_input_text = {};
        chat_input_recipient = static_cast<std::uint8_t>(i);
        return 1;
    }
    if (key == 'N') {
        chat_show_players = chat_show_players ? 0 : 1;
        return 1;
    }
    return 0;
}

namespace {

const Font& chat_font() { return session_font_small; }

std::int16_t text_width(const char* text) {
    std::int16_t w = 0, h = 0;
    font_text_size(text, chat_font(), &w, &h, 0);
    return w;
}

// Draws at a point of the play view (relative to the local view origin).
void draw_at(int x, int y, const char* text) {
    const Font& f = chat_font();
    const PlayerControl& c = control_table[control_local_player & 3];
    font_draw_text(static_cast<std::int16_t>(c.view_x + x), static_cast<std::int16_t>(c.view_y + y), text, f.image,
                   f.glyphs, f.line_height, 0, gfx_fill_masked);
}

}  // namespace

void chat_draw_overlay() {
    const Font& f = chat_font();
    if (!f.image || !f.glyphs || !gfx_screen) return;
    const PlayerControl& c = control_table[control_local_player & 3];
    gfx_blit.colour = level_graphics_index.level_text_colour;
    const int step = f.line_height + 1;
    // 1.
    int x = 8, y = 8;
    // Moves the text clear of the panel when it lies along the left (3) or top (0) edge.
    if (c.panel_side == 3) x = panel_rect.x1 + 8;
    if (c.panel_side == 0) y += panel_rect.y1;
    const int left = x;
    char buf[chat_text_size + net_name_size + 8];
    // 2.
    for (std::size_t s = 0; s < chat_lines.size(); ++s) {
        ChatLine& line = chat_lines[s];
        if (!line.stamp) continue;
        // A visible line closes the list of players, which would start on the row below it.
        chat_show_players = 0;
        line.text[chat_text_size - 1] = 0;
        draw_at(x, y, line.text.data());
        std::snprintf(buf, sizeof buf, " - %s", net_player_name(static_cast<int>(s)));
        draw_at(x + text_width(line.text.data()), y, buf);
        // Tested after drawing: a line stamped 1000 is last drawn in frame 1201, where the
        // difference first exceeds 200.
        if (game_frame_counter - line.stamp > static_cast<std::uint32_t>(chat_line_lifetime)) line.stamp = 0;
        y += step;
    }
    // 3.
    if (chat_show_players) {
        for (int p = 0; p < net_player_count && p < 4; ++p) {
            if (!net_player_active[static_cast<std::size_t>(p)]) continue;
            std::snprintf(buf, sizeof buf, "%s", net_player_name(p));
            draw_at(x, y, buf);
            y += step;
        }
    }
    // 4.
    if (!chat_input_open) return;
    // Reserves two rows at the bottom, prompt above input; the prompt's row stays empty when there
    // is no text for it.
    y = view_height - 2 * step;
    if (c.panel_side == 2) y -= panel_rect.y1 - panel_rect.y0;
    x = left;
    const char* prompt = nullptr;
    if (chat_text_lookup) prompt = chat_text_lookup(chat_input_recipient == 4 ? chat_prompt_all_text : chat_prompt_player_text);
    if (prompt) {
        if (chat_input_recipient == 4) std::snprintf(buf, sizeof buf, "%s", prompt);
        else std::snprintf(buf, sizeof buf, "%s %s", prompt, net_player_name(chat_input_recipient & 3));
        draw_at(x, y, buf);
    }
    y += step;
    chat_input_text[chat_text_size - 1] = 0;
    draw_at(x, y, chat_input_text.data());
    // The caret's place is the width of the text before it, with the cursor first held within the
    // string.
    const int at = std::clamp<int>(chat_input_cursor, 0, static_cast<int>(std::strlen(chat_input_text.data())));
    std::snprintf(buf, sizeof buf, "%.*s", at, chat_input_text.data());
    draw_at(x + text_width(buf), y, "_");
}
