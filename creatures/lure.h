// Lure points that attract pogglets.
#pragma once

void lure_validate_all();
// Activates a lure point of the type at (x, y) for the team, owned by owner.
void lure_add(int type, int x, int y, int team, int owner);
// Removes the lure point of the type at (x, y) of the team and owner; 1 when
// one was removed.
int lure_remove(int type, int x, int y, int team, int owner);
