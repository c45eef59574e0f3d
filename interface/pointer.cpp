#include "interface/pointer.h"

PointerContext pointer_hits{};

// Not built yet: the pointer's own state comes with the pointer module.
void pointer_reset() {}
