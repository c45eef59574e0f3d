// Chat between the players of a network game: typed lines travel as kind-31
// chunks of 15 characters and are shown over the play view.
#pragma once

#include <array>
#include <cstdint>

struct Command;

constexpr int chat_text_size = 79;      // bytes, terminator included
constexpr int chat_chunk_chars = 15;
constexpr std::int16_t chat_line_lifetime = 200;

struct ChatLine {
    std::uint32_t stamp = 0;     // frame stamp of the last chunk; 0 = nothing to show
    std::uint8_t complete = 1;   // the next chunk starts a new line
    std::array<char, chat_text_size> text{};
};

extern std::array<ChatLine, 4> chat_lines;
extern std::uint8_t chat_input_open;
extern std::uint8_t chat_input_recipient;  // 0..3 a player, 4 all
extern std::int32_t chat_input_cursor;
extern std::array<char, chat_text_size> chat_input_text;
extern const std::array<std::uint32_t, 5> chat_keys;
extern std::uint8_t chat_show_players;

// Level start: every line empty and complete, the input closed.
void chat_reset();
// Queues the line as chunks for the recipient (0..3, 4 all).
void chat_send(const char* text, std::uint8_t recipient);
// The receiving side of a kind-31 chunk from c.player.
void chat_take_chunk(const Command& c);
