// The start-of-level synchronisation of the machines, and the network
// tables of the session.
#pragma once

void net_start_sync();
void net_tables_init();
void net_tables_free();
