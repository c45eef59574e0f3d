// The MIDI stream player: its start, its stop and its release.
#pragma once

// Starts the player. 1 when it runs, else 0.
int midi_init(int instance, int previous_instance, const char* command_line, int show_command);
void midi_stop();
void midi_shutdown();
// 1 while the player runs.
extern int midi_running;
