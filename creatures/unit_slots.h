// Taking and giving back the slots of the compact unit arrays.
#pragma once

struct UnitRecord;

// The array the next slot search runs in, and the record it handed out.
extern UnitRecord* unit_alloc_array;
extern UnitRecord* unit_new;

// unit_new := the first free record of unit_alloc_array below the maximum, or
// null when the array is full.
void unit_find_free_slot();

// A record of unit_alloc_array to overwrite when the array is full (null when
// there is none).
UnitRecord* unit_pick_slot_to_reuse();
