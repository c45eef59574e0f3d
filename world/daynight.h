// Day and night.
#pragma once

void daynight_tick();
void daynight_init();
void daynight_free();
