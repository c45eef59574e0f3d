#include "network/chat.h"

#include <cstring>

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
const std::array<std::uint32_t, 5> chat_keys{'Z', 'X', 'C', 'V', 'B'};
std::uint8_t chat_show_players = 0;

void chat_reset() {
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
    if (last) last->set_u8(8, 1);
}

void chat_take_chunk(const Command& c) {
    const std::uint8_t recipient = c.u8_at(9);
    const bool to_me = recipient == net_local_player;
    const bool to_all = recipient == 4 && c.player != net_local_player;
    if (!(to_me || to_all) || c.player >= 4) return;
    ChatLine& line = chat_lines[c.player];
    std::size_t at = 0;
    if (line.complete == 1) {
        line.text = {};
        line.stamp = 0;
    } else {
        at = strnlen(line.text.data(), chat_text_size);
    }
    for (std::size_t k = 0; k < chat_chunk_chars && at < chat_text_size - 1; ++k) {
        const char ch = static_cast<char>(c.u8_at(10 + k));
        if (ch == 0) break;
        line.text[at++] = ch;
    }
    line.text[at] = 0;
    line.complete = c.u8_at(8) == 1 ? 1 : 0;
    if (line.complete) line.stamp = c.stamp;
}
