// The per-tick pass over the special moving objects.
#pragma once

void object_update_all();
