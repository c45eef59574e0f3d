// The advisor's per-tick animation.
#pragma once

void advisor_tick();
