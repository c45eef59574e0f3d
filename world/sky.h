// Wind channels and clouds.
#pragma once

void wind_tick();
void sky_clouds_tick();
