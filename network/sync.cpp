#include "network/sync.h"

// Not built yet: alone on one machine there is nobody to wait for.
void net_start_sync() {}
void net_tables_init() {}
void net_tables_free() {}
