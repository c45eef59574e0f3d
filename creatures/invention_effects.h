// Effects of inventions on buildings and structures.
#pragma once

// The earthquake's eviction of building_current's occupants.
void building_evict();
// The earthquake's muster of building_current's (a structure's) occupants.
void building_muster();
