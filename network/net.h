// The players of the network session as the game sees them, the turn key, and
// the game messages between the machines: a 16-byte header and at most 492
// bytes of payload, sent to one player at a time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/bytes.h"

// Until the session set-up fills them, and always in the single-player
// edition, the machine plays alone as player 0. Defined here, once for both
// editions.
// Number of the local player (0..3).
inline std::uint8_t net_local_player = 0;
// Players in the session (1..4).
inline std::uint8_t net_player_count = 1;
// Per player: 1 while the player takes part.
inline std::array<std::uint8_t, 4> net_player_active{1, 0, 0, 0};
// The key drawn from the simulation generator at every turn boundary.
inline std::uint16_t net_key = 0;

struct HostNet;

constexpr std::size_t net_message_max = 508;
constexpr std::size_t net_header_size = 16;
constexpr std::size_t net_name_size = 18;

// Message types.
constexpr std::uint32_t net_type_turn = 1;
constexpr std::uint32_t net_type_turn_ack = 2;
constexpr std::uint32_t net_type_ready = 3;
constexpr std::uint32_t net_type_ready_ack = 4;
constexpr std::uint32_t net_type_turn_unkeyed = 5;
constexpr std::uint32_t net_type_table = 6;
constexpr std::uint32_t net_type_table_ack = 7;
// A survivor's report of the lists it holds of a player who left: key = that
// player's index; payload u8 last (1 on the final report), then optionally
// u32 turn, u8 n and n records.
constexpr std::uint32_t net_type_relay = 8;

struct NetHeader {
    std::uint32_t turn = 0;
    std::uint32_t sender = 0;
    std::uint32_t type = 0;
    std::uint32_t key = 0;
};
void net_header_read(ByteReader& r, NetHeader& h);
void net_header_write(ByteWriter& w, const NetHeader& h);

// The transport, this machine's player id, and the session's player table.
extern HostNet* net_directplay;
extern std::uint32_t net_own_id;
extern std::array<std::uint32_t, 4> net_player_ids;
extern std::array<std::array<char, net_name_size>, 4> net_player_names;
extern std::uint8_t net_is_host;

// The message buffers: the send buffer keeps the last message built (the turn
// engine's resend sends it again); the received message and its sender.
extern std::array<std::uint8_t, net_message_max> net_send_buffer;
extern std::uint16_t net_send_size;
extern std::array<std::uint8_t, net_message_max> net_receive_buffer;
extern std::uint16_t net_receive_size;
extern std::uint32_t net_build_time;
extern std::uint8_t net_system_flag;
extern std::uint32_t net_from_id;
// 0x22 after a key mismatch on the awaited turn, 0 after a match.
extern std::uint16_t net_status;
// Set once, on the first mismatch.
extern std::uint8_t net_desync;
// Received messages dropped because they failed a check (each is logged).
extern std::uint32_t net_dropped;

// Where the machine is: dispatch takes only the messages that belong there.
enum class NetPhase : std::uint8_t { lobby, lobby_sync, level_sync, game };
extern NetPhase net_phase;

// Writes the header {turn, sender, type, net_key} and the payload into the send
// buffer; 0 (leaving the bare header) when the message would exceed 508 bytes.
int net_build_message(std::uint32_t turn, std::uint32_t sender, std::uint32_t type, const void* payload,
                      std::size_t length);
// Sends a bare 16-byte message built apart from the send buffer, so that the
// last turn built stays there.
void net_send_short(std::uint32_t turn, std::uint32_t type, std::uint32_t key, std::uint32_t player);
void net_send_to_player(const std::uint8_t* buffer, std::size_t size, std::uint32_t player);
// 1 when a message was received into the receive buffer.
int net_receive();
// Handles a received game message by its type; system messages are left.
void net_dispatch_message();
// Handles a received system message of the transport.
void net_system_message();
char* net_player_name(int i);

// The received message's header, checked: size, and a sender that is a player
// of the table other than this machine, active, and whose id the message came
// from (limit: the table size to check against). Logs and counts a failure.
bool net_check_sender(const NetHeader& h, std::uint32_t limit, bool need_active);
// Logs and counts a dropped message.
void net_drop(const char* why);
// The id of the player who is host now: the smallest active id.
std::uint32_t net_host_id();
