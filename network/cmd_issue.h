// The per-turn command issuers: building snapshots, view and results rows.
#pragma once

void cmd_occupancy_send();
void cmd_muster_send();
void cmd_issue_view();
void cmd_issue_results_row();
