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

// The typed keys while the chat input is open and the game runs: one goes to
// the line editor, and Enter closes the input and sends a non-empty line.
// 1 when the input took the frame's key handling.
int chat_keyboard();
// The chat's keys among the game keys: Z X C V B open the input to player
// 0..3 or to all (not to the local player), N shows or hides the list of
// players. 1 when the key was one of them.
int chat_key(int key);

// The prompts' texts in the session text file: the line to all players, and
// the line to one player (followed by the recipient's name).
constexpr int chat_prompt_all_text = 453;
constexpr int chat_prompt_player_text = 454;
// The session text of an id, or null while no text file is loaded. Set by the
// module that loads the session's texts.
using ChatTextLookup = const char* (*)(int id);
extern ChatTextLookup chat_text_lookup;

// Over the play view, after the screens: the received lines with their
// senders' names, the list of players, and the open input with its caret.
void chat_draw_overlay();
