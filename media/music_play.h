// Playing the level tune.
#pragma once

void music_play_tune(const char* name, int loop);
