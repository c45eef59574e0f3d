#include "creatures/invention_effects.h"

// The earthquake's effects on buildings come with the invention effects.
void building_evict() {}
void building_muster() {}
