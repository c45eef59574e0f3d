#include "network/cmd_issue.h"

// Not built yet: the pass has nothing to run until its module lands.
void cmd_occupancy_send() {}
void cmd_muster_send() {}
void cmd_issue_view() {}
void cmd_issue_results_row() {}
