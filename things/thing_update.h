// The per-tick pass over the thing pool.
#pragma once

void thing_update_all();
