// The per-turn command issuers: building snapshots, view and results rows.
#pragma once

void cmd_occupancy_send();
void cmd_muster_send();
void cmd_issue_view();
void cmd_issue_results_row();

#include <cstdint>

// Who holds the pause (a quit prompt holds it too); 4 = nobody.
extern std::uint8_t cmd_pause_holder;
// The quit prompt (kind 33): opened with (1, 0) by Esc, answered (0, 1) by 'y'
// and (0, 0) by 'n'.
void cmd_issue_quit_prompt(std::uint8_t prompt_open, std::uint8_t leaves);
// A pause (1) or resume (0) request (kind 32).
void cmd_issue_pause(std::uint8_t pause);
