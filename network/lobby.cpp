/*
 * Walks a player through the set-up of a network game as a chain of modal dialogs: pick a
 * transport, create or join a session, enter a name, gather the players and agree on one player
 * table. lobby_run drives the chain and judges its steps by the dialogs' results together with the
 * shared flags lobby_cancelled and lobby_back_to_sessions. The dialogs work on the global
 * transport net_directplay, so the connection dialog has to come first. The host builds the table
 * from the transport's player enumeration and sends it until no row is waiting; a joiner waits
 * until its own id stands in the table.
 */
#include "network/lobby.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "host/host.h"
#include "host/host_box.h"
#include "host/host_clock.h"
#include "host/host_dialog.h"
#include "host/host_net.h"
#include "network/net.h"

const std::array<std::uint8_t, 16> net_application_id = {0x50, 0x6f, 0x67, 0x67, 0x6c, 0x65, 0x74, 0x73,
                                                          0x39, 0x35, 0x2d, 0x4c, 0x69, 0x6e, 0x75, 0x78};
const char* const lobby_alone_name = "Lone Rider";

std::uint32_t lobby_session_id = 0;
// Room for sixteen characters and the terminator. Both name dialogs write here, so a name must be
// copied out before the next one runs.
std::array<char, 17> lobby_name_buffer{};
std::int32_t lobby_player_count = 0;
// One entry per table row: 1 while the host still sends that row the table, 0 for the host's own
// row and for a player who left.
std::array<std::uint8_t, 4> lobby_waiting{};
std::int32_t lobby_cancelled = 0;
// Tells lobby_run to start over at the session list. It is needed because the players dialog ends
// with 1 both for "Play Game" and for "Session Select".
std::int32_t lobby_back_to_sessions = 0;
// Nonzero lets the host start with fewer than two players; lobby_run sets it when the session is
// named lobby_alone_name.
std::int32_t lobby_allow_alone = 0;
std::uint8_t lobby_sync_done = 0;

namespace {

// Points into the array given to lobby_run and is not a copy, so that array must outlive the
// set-up.
const std::uint8_t* lobby_app_guid = net_application_id.data();
std::string lobby_session_name;
// Ids reported as deleted during this set-up. They are kept apart from the player table so that
// lobby_session_host_id can skip them even if the transport still lists them.
std::set<std::uint32_t> lobby_left;
std::size_t lobby_provider_count = 0;

// Dialog and control ids.
constexpr int dlg_connection = 129;
constexpr int dlg_session = 130;
constexpr int dlg_players = 140;
constexpr int dlg_sync = 141;
constexpr int dlg_session_name = 142;
constexpr int dlg_player_name = 143;
constexpr int id_ok = 1;
constexpr int id_cancel = 2;
constexpr int list_providers = 1021;
constexpr int list_sessions = 1024;
constexpr int list_players = 1025;
constexpr int edit_session_name = 1026;
constexpr int edit_player_name = 1027;
constexpr int btn_create = 1005;
constexpr int btn_connect = 1006;
constexpr int btn_search = 1008;
constexpr int btn_session_select = 1030;
constexpr int text_sync = 100;
constexpr int timer_players = 1;
constexpr int timer_sync = 2;
constexpr std::uint8_t session_max_players = 4;
// In microseconds, to match host_clock_micros: 60 seconds, or about 30 ticks of the 2000 ms sync
// timer.
constexpr std::uint64_t sync_give_up_us = 60000000;

void stop_box(const char* text) { host_message_box(text, "", host_box_icon_stop); }

// The pointer is cleared along with the release because a null net_directplay is how lobby_run,
// its idle handler and lobby_destroy_player know that there is no transport.
void release_transport() {
    host_net_free(net_directplay);
    net_directplay = nullptr;
}

// Rebuilds the list box and the player table from nothing, so joins and departures need no
// separate handling. The order of enumeration becomes the row order, and the host later takes its
// player number from it.
void lobby_enum_players(HostDialog* d) {
    host_dialog_list_reset(d, list_players);
    net_player_ids = {0, 0, 0, 0};
    lobby_player_count = 0;
    for (const HostNetPlayer& p : host_net_players(net_directplay)) {
        // The table has four rows: a fifth player is never counted.
        if (lobby_player_count >= 4) break;
        const auto i = static_cast<std::size_t>(lobby_player_count);
        host_dialog_list_add(d, list_players, p.name, p.id);
        net_player_ids[i] = p.id;
        std::snprintf(net_player_names[i].data(), net_player_names[i].size(), "%.17s", p.name.c_str());
        ++lobby_player_count;
        // The fourth row closes the session to newcomers at once, without waiting for the dialog
        // to end.
        if (lobby_player_count == 4) host_net_enable_new_players(net_directplay, false);
    }
}

// Appends to the list without clearing it; a caller that searches again must reset the list first.
void fill_sessions(HostDialog* d, std::uint32_t timeout_ms) {
    for (const HostNetSession& s : host_net_enum_sessions(net_directplay, lobby_app_guid, timeout_ms)) {
        host_dialog_list_add(d, list_sessions, s.name, s.number);
        // A negative selection means that nothing is selected. The first session found becomes the
        // default, and a choice already made is left alone.
        if (host_dialog_list_selection(d, list_sessions) < 0) host_dialog_list_select(d, list_sessions, 0);
    }
}

// Runs a dialog with one edit field and returns 1 with the text in lobby_name_buffer, or 0 on
// cancel, which leaves the buffer as it was. An empty text does not end the dialog: the message is
// shown and the field gets the focus back.
int name_dialog(int id, const char* caption, int edit, const char* missing) {
    HostDialogTemplate t{id, caption, {{HostControl::edit, edit, "", 16}, {HostControl::button, id_ok, "OK", 0}}};
    return host_dialog_run(t, [edit, missing](HostDialog* d, HostDialogEvent e, int c) {
        if (e == HostDialogEvent::init) {
            host_dialog_set_limit(d, edit, 16);
            host_dialog_focus(d, edit);
        } else if (e == HostDialogEvent::command && c == id_ok) {
            const std::string text = host_dialog_edit_text(d, edit);
            if (text.empty()) {
                stop_box(missing);
                host_dialog_focus(d, edit);
                return;
            }
            // Cleared first so that a short name leaves no bytes of a longer earlier one behind
            // its terminator.
            lobby_name_buffer = {};
            std::snprintf(lobby_name_buffer.data(), lobby_name_buffer.size(), "%.16s", text.c_str());
            host_dialog_end(d, 1);
        } else if (e == HostDialogEvent::command && c == id_cancel) {
            host_dialog_end(d, 0);
        }
    });
}

// Finds this machine's row by id among the first rows, four at most. If the id is not there, the
// current net_local_player comes back, so assigning the result changes nothing.
std::uint32_t index_of_own(std::int32_t below) {
    for (std::int32_t i = 0; i < below && i < 4; ++i)
        if (net_player_ids[static_cast<std::size_t>(i)] == net_own_id) return static_cast<std::uint32_t>(i);
    return net_local_player;
}

}  // namespace

// ---------------------------------------------------------------- dialogs
int lobby_connection_dialog() {
    // Ends with 1 after a transport was asked for, and with 0 on cancel. A result of 1 does not
    // prove that the transport exists, so lobby_run tests net_directplay as well.
    HostDialogTemplate t{dlg_connection,
                         "Choose Connection Mechanism",
                         {{HostControl::list, list_providers, "", 0},
                          {HostControl::button, id_ok, "OK", 0},
                          {HostControl::button, id_cancel, "Cancel", 0}}};
    auto open = [](HostDialog* d, int sel) {
        const std::uint64_t provider = host_dialog_list_data(d, list_providers, sel);
        // Rows carry the provider index plus one, which leaves 0 to mean a row without a provider.
        if (provider == 0) return host_dialog_end(d, 0);
        net_directplay = host_net_create(static_cast<std::size_t>(provider - 1));
        host_dialog_end(d, 1);
    };
    return host_dialog_run(t, [open](HostDialog* d, HostDialogEvent e, int c) {
        if (e == HostDialogEvent::init) {
            const auto names = host_net_providers();
            lobby_provider_count = names.size();
            // Filtering leaves gaps between list rows and provider indices, so the index travels
            // with the row: a match at index 2 is stored as 3, and open passes 2 to
            // host_net_create.
            for (std::size_t i = 0; i < names.size(); ++i)
                if (names[i].find("IPX") != std::string::npos) host_dialog_list_add(d, list_providers, names[i], i + 1);
            host_dialog_list_select(d, list_providers, 0);
        } else if (e == HostDialogEvent::command && c == id_ok) {
            const int sel = host_dialog_list_selection(d, list_providers);
            if (sel >= 0) open(d, sel);
        } else if (e == HostDialogEvent::double_click) {
            const int sel = host_dialog_list_selection(d, list_providers);
            if (sel >= 0) open(d, sel);
        } else if (e == HostDialogEvent::command && c == id_cancel) {
            lobby_cancelled = 1;
            host_dialog_end(d, 0);
        }
    });
}

int lobby_session_dialog() {
    // Ends with 1 to create a session, 2 once one has been joined, and 0 on cancel or a failed
    // join. In both cases of 0 the transport is already released and lobby_cancelled is set.
    HostDialogTemplate t{dlg_session,
                         "Select Session",
                         {{HostControl::list, list_sessions, "", 0},
                          {HostControl::button, btn_create, "Create", 0},
                          {HostControl::button, btn_connect, "Connect", 0},
                          {HostControl::button, id_cancel, "Cancel", 0},
                          {HostControl::button, btn_search, "Search", 0}}};
    // Shared by the button and the double click; with need_range the selection must also lie below
    // the row count. A bad selection only shows a message and keeps the dialog open.
    auto connect = [](HostDialog* d, bool need_range) {
        const int sel = host_dialog_list_selection(d, list_sessions);
        const int n = host_dialog_list_count(d, list_sessions);
        if (sel < 0 || (need_range && sel >= n)) {
            stop_box("There is no session there.");
            return;
        }
        const auto number = static_cast<std::uint32_t>(host_dialog_list_data(d, list_sessions, sel));
        // A refused join gives up the whole set-up instead of returning to the list: the session
        // is closed before its transport is freed, and the dialog ends as if cancelled.
        if (!host_net_open_join(net_directplay, lobby_app_guid, number)) {
            host_net_close(net_directplay);
            release_transport();
            lobby_cancelled = 1;
            host_dialog_end(d, 0);
            return;
        }
        lobby_session_id = number;
        host_dialog_end(d, 2);
    };
    return host_dialog_run(t, [connect](HostDialog* d, HostDialogEvent e, int c) {
        if (e == HostDialogEvent::init) {
            // The first search may take up to 1000 ms; the Search button passes a timeout of only
            // 5 ms.
            fill_sessions(d, 1000);
        } else if (e == HostDialogEvent::command && c == btn_search) {
            host_dialog_list_reset(d, list_sessions);
            fill_sessions(d, 5);
        } else if (e == HostDialogEvent::command && c == btn_create) {
            host_dialog_end(d, 1);
        } else if (e == HostDialogEvent::command && c == btn_connect) {
            connect(d, true);
        } else if (e == HostDialogEvent::double_click) {
            connect(d, false);
        } else if (e == HostDialogEvent::command && c == id_cancel) {
            host_net_close(net_directplay);
            release_transport();
            lobby_cancelled = 1;
            host_dialog_end(d, 0);
        }
    });
}

int lobby_session_name_dialog() {
    return name_dialog(dlg_session_name, "Enter Session Name", edit_session_name, "Must enter Session Name");
}

int lobby_player_name_dialog() {
    return name_dialog(dlg_player_name, "Enter Player Name", edit_player_name, "Must enter Player Name");
}

int lobby_players_dialog() {
    HostDialogTemplate t{dlg_players,
                         "Whos Playing",
                         {{HostControl::list, list_players, "", 0},
                          {HostControl::button, id_ok, "Play Game", 0},
                          {HostControl::button, btn_session_select, "Session Select", 0}}};
    // Run by the host alone. The timer handler keeps the list current while people join, and the
    // dialog ends by itself when the table is full.
    return host_dialog_run(t, [](HostDialog* d, HostDialogEvent e, int c) {
        if (e == HostDialogEvent::init) {
            lobby_enum_players(d);
            host_dialog_set_caption(d, lobby_session_name + " - Players");
            host_dialog_timer_start(d, timer_players, 500);
        } else if (e == HostDialogEvent::timer) {
            // Empties the queue at each tick. Messages from players are dropped here, and so are
            // system messages too short to hold the type and the id, two 32-bit values or 8 bytes.
            while (net_receive()) {
                if (!net_system_flag || net_receive_size < 8) continue;
                ByteReader r(net_receive_buffer.data(), net_receive_size);
                const std::uint32_t type = r.u32();
                const std::uint32_t id = r.u32();
                // The departure is noted before the list is rebuilt, since the rebuilt table no
                // longer tells who was in it.
                if (type == host_net_system_player_deleted) lobby_note_player_left(id);
                if (type == host_net_system_player_added || type == host_net_system_player_deleted)
                    lobby_enum_players(d);
            }
            // Four players start the game without a click on "Play Game".
            if (lobby_player_count >= 4) {
                host_dialog_timer_stop(d, timer_players);
                host_dialog_end(d, 1);
            }
        } else if (e == HostDialogEvent::command && c == id_ok) {
            if (lobby_player_count >= 2 || lobby_allow_alone) {
                host_dialog_timer_stop(d, timer_players);
                // Nobody joins once the table is taken.
                host_net_enable_new_players(net_directplay, false);
                host_dialog_end(d, 1);
            } else {
                stop_box("No-one to play with!");
            }
        } else if (e == HostDialogEvent::command && c == btn_session_select) {
            host_dialog_end(d, 1);
            host_dialog_timer_stop(d, timer_players);
            // The player is destroyed and the session closed, but the transport is kept, so
            // lobby_run can go straight back to the session list without a new connection dialog.
            lobby_back_to_sessions = 1;
            host_net_destroy_player(net_directplay, net_own_id);
            net_own_id = 0;
            host_net_close(net_directplay);
        }
    });
}

int lobby_sync_dialog() {
    HostDialogTemplate t{dlg_sync, "Syncing Up",
                         {{HostControl::text, text_sync, "Waiting for other players acknowledgement.", 0}}};
    // Cleared before the dialog runs, because its init event may already set it when nobody has to
    // be waited for.
    lobby_sync_done = 0;
    net_phase = NetPhase::lobby_sync;
    const std::uint64_t start = host_clock_micros();
    int result = host_dialog_run(t, [start](HostDialog* d, HostDialogEvent e, int) {
        // The common way out. The host closes the session to newcomers here again, whatever the
        // result.
        auto finish = [d](int r) {
            host_dialog_timer_stop(d, timer_sync);
            if (net_is_host) host_net_enable_new_players(net_directplay, false);
            host_dialog_end(d, r);
        };
        if (e == HostDialogEvent::init) {
            if (net_is_host) {
                // Marks the rows other than the host's own. With ids 5, 8 and 9 and own id 5 the
                // entries become 0, 1, 1.
                for (std::int32_t i = 0; i < lobby_player_count && i < 4; ++i)
                    lobby_waiting[static_cast<std::size_t>(i)] = net_player_ids[static_cast<std::size_t>(i)] != net_own_id;
                lobby_send_player_table();
            }
            host_dialog_timer_start(d, timer_sync, 2000);
            // A host on its own has no row waiting, so the first send has already set
            // lobby_sync_done and the dialog ends without a tick.
            if (lobby_sync_done) finish(1);
            return;
        }
        if (e != HostDialogEvent::timer) return;
        // Every message that waits is taken at each tick: one a tick lets the
        // host fall behind the joiners, who have moved on and talk faster.
        while (net_receive()) {
            if (net_system_flag) {
                // Handled before the bytes are read again here, so the departure is entered in the
                // set-up's own records in addition to the general handling.
                net_system_message();
                if (net_receive_size >= 8) {
                    ByteReader r(net_receive_buffer.data(), net_receive_size);
                    const std::uint32_t type = r.u32();
                    const std::uint32_t id = r.u32();
                    if (type == host_net_system_player_deleted) {
                        lobby_note_player_left(id);
                        // A joiner who left is no longer waited for.
                        for (std::size_t i = 0; i < 4; ++i)
                            if (net_is_host && net_player_ids[i] == id) lobby_waiting[i] = 0;
                    }
                }
            } else {
                net_dispatch_message();
            }
        }
        if (net_is_host) {
            // Sending again at each tick covers a table or an answer that got lost; it also sets
            // lobby_sync_done once no row is waiting.
            lobby_send_player_table();
        } else {
            // lobby_run zeroed the ids, so a joiner's nonzero own id can match only after a table
            // has been filled in. The mask keeps the index within four rows.
            const bool in_table = net_player_count >= 2 && net_player_ids[net_local_player & 3] == net_own_id;
            if (in_table) lobby_sync_done = 1;
            // The host gone, or no table for a minute: the set-up has failed.
            const std::uint32_t host = lobby_session_host_id();
            if (!lobby_sync_done && (host == 0 || lobby_player_left(host) ||
                                     host_clock_micros() - start > sync_give_up_us)) {
                host_log("lobby: no player table from the host (host id %u, %llu us, %s)", host, static_cast<unsigned long long>(host_clock_micros() - start),
                         host == 0 || lobby_player_left(host) ? "gone" : "a minute passed");
                return finish(0);
            }
        }
        if (lobby_sync_done) finish(1);
    });
    // Reached on success and on failure alike, so the sync phase does not outlast the dialog.
    net_phase = NetPhase::lobby;
    return result;
}

// ---------------------------------------------------------------- the chain
int lobby_run(const std::array<std::uint8_t, 16>& application, const char*, const char*) {
    // 1.
    if (net_directplay) return 0;
    lobby_app_guid = application.data();
    for (auto& n : net_player_names) n = {};
    lobby_left.clear();
    lobby_cancelled = 0;
    // Dialogs call this while they wait. Before a transport exists the clock is moved by hand,
    // from milliseconds to microseconds: 5 ms becomes 5000. The lambda captures nothing, so it
    // stays valid after lobby_run returns.
    host_dialog_set_idle([](std::uint32_t ms) {
        if (net_directplay) host_net_idle(net_directplay, ms);
        else host_clock_advance(static_cast<std::uint64_t>(ms) * 1000);
    });
    // 2.
    if (lobby_connection_dialog() != 1 || !net_directplay || lobby_cancelled) return 0;
    // Goes round again only when the host picks "Session Select"; the other paths return or break.
    for (;;) {
        // 3.
        net_is_host = 0;
        lobby_back_to_sessions = 0;
        const int chosen = lobby_session_dialog();
        if (chosen == 0 || lobby_cancelled) return 0;
        if (chosen == 1) {
            if (lobby_session_name_dialog() != 1) return 0;
            net_is_host = 1;
            // Copied now because the player name dialog writes to the same buffer.
            lobby_session_name = lobby_name_buffer.data();
            if (lobby_session_name == lobby_alone_name) lobby_allow_alone = 1;
            std::uint32_t number = 0;
            if (!host_net_open_create(net_directplay, lobby_app_guid, lobby_session_name, session_max_players,
                                      number)) {
                release_transport();
                return 0;
            }
            lobby_session_id = number;
            // The new session stays closed while the host types a name, so the host can be its
            // first player. It is opened again just before that player is created.
            host_net_enable_new_players(net_directplay, false);
        } else {
            net_is_host = 0;
        }
        // 4.
        if (!net_directplay) return 0;
        net_local_player = 0;
        // Drops the rows of an earlier round or session; a joiner depends on this to tell that no
        // table has arrived yet.
        net_player_ids = {0, 0, 0, 0};
        // 5.
        if (lobby_player_name_dialog() != 1) return 0;
        host_net_enable_new_players(net_directplay, true);
        // Fills net_own_id, by which this machine later finds its row in the table.
        if (!host_net_create_player(net_directplay, lobby_name_buffer.data(), net_own_id)) {
            host_log("lobby: the session did not take a new player");
            host_net_close(net_directplay);
            release_transport();
            return 0;
        }
        host_log("lobby: player \"%s\" is id %u", lobby_name_buffer.data(), net_own_id);
        // 6.
        if (!net_is_host) break;
        lobby_players_dialog();
        if (lobby_back_to_sessions == 1) continue;
        // 7. (The host's count is still the enumeration's.)
        net_local_player = static_cast<std::uint8_t>(index_of_own(lobby_player_count));
        break;
    }
    // 8.
    if (lobby_sync_dialog() != 1) return 0;
    // 9.
    if (net_is_host) {
        // The host sent lobby_player_count in the table, so its own count comes from the same
        // value, held within 1 to 4.
        net_player_count = static_cast<std::uint8_t>(std::clamp(lobby_player_count, 1, 4));
    } else {
        // The table carries ids but no names. A joiner looks them up by id, because its
        // enumeration need not follow the host's row order; empty rows have id 0 and are passed
        // over.
        for (const HostNetPlayer& p : host_net_players(net_directplay))
            for (std::size_t i = 0; i < 4; ++i)
                if (net_player_ids[i] == p.id && p.id != 0)
                    std::snprintf(net_player_names[i].data(), net_player_names[i].size(), "%.17s", p.name.c_str());
    }
    // 10.
    net_local_player = static_cast<std::uint8_t>(index_of_own(net_player_count));
    host_log("lobby: %u players, this machine is player %u%s", net_player_count, net_local_player,
             net_is_host ? " (host)" : "");
    return 1;
}

// May be called more than once: the id is zeroed after the first time, and without a transport
// nothing happens.
void lobby_destroy_player() {
    if (net_own_id != 0 && net_directplay) {
        host_net_destroy_player(net_directplay, net_own_id);
        net_own_id = 0;
    }
}

// Sends to the rows still waiting and doubles as the test for completion: a pass that finds none
// sets lobby_sync_done.
void lobby_send_player_table() {
    bool any = false;
    for (std::int32_t i = 0; i < lobby_player_count && i < 4; ++i) {
        if (lobby_waiting[static_cast<std::size_t>(i)] != 1) continue;
        any = true;
        ByteWriter w;
        // The message holds the count followed by the ids in row order, unused rows included as 0,
        // so its size does not depend on the number of players.
        w.u32(static_cast<std::uint32_t>(lobby_player_count));
        for (const std::uint32_t id : net_player_ids) w.u32(id);
        net_build_message(0, net_local_player, net_type_table, w.data().data(), w.size());
        // Addressed by row number, not by player id.
        net_send_to_player(net_send_buffer.data(), net_send_size, static_cast<std::uint32_t>(i));
    }
    if (!any) lobby_sync_done = 1;
}

// Uses the agreed table, so it gives a useful answer only after net_player_count and the active
// flags are set. An id of 0 is skipped, as it marks an empty row.
std::uint32_t lobby_lowest_active_id() {
    std::uint32_t lowest = 0;
    for (std::size_t i = 0; i < net_player_count && i < 4; ++i)
        if (net_player_active[i] && net_player_ids[i] != 0 && (lowest == 0 || net_player_ids[i] < lowest))
            lowest = net_player_ids[i];
    return lowest;
}

// Asks the transport instead of the table, so a joiner can use it before any table has come. With
// players 7, 3 and 5 listed and 3 noted as gone it returns 5; with nobody left it returns 0.
std::uint32_t lobby_session_host_id() {
    std::uint32_t lowest = 0;
    for (const HostNetPlayer& p : host_net_players(net_directplay))
        if (!lobby_player_left(p.id) && (lowest == 0 || p.id < lowest)) lowest = p.id;
    return lowest;
}

// An id of 0 stands for no player and is ignored. Noting the same id twice is harmless, since a
// set keeps it once.
void lobby_note_player_left(std::uint32_t id) {
    if (id) lobby_left.insert(id);
}

bool lobby_player_left(std::uint32_t id) { return lobby_left.count(id) != 0; }
