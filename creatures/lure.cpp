#include "creatures/lure.h"

// Not built yet: no lure points exist until the lure module lands.
void lure_validate_all() {}
void lure_add(int, int, int, int, int) {}
int lure_remove(int, int, int, int, int) { return 0; }
