// Music control: playing a tune from the main data folder and the music
// switch that starts the remembered tune again.
#pragma once

// Remembers the tune (a file name with its extension) and, with music on,
// plays it from the main data folder.
void music_play_tune(const char* name, int loop);
// Off: stops the tune. On: plays the remembered tune from its start.
void music_on_toggle();
// A tune name a data file may give: 1..15 characters, no folder separator,
// drive or "..".
bool music_tune_name_plain(const char* name);
