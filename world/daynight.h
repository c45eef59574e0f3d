// Day and night.
#pragma once

void daynight_tick();
