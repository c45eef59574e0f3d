#include "media/winmidi.h"

#include "host/host.h"

int midi_running = 0;

// The MIDI output the player streams to is not part of this host yet, so the
// player does not start and music stays off for the run.
int midi_init(int, int, const char*, int) {
    host_log("midi: no MIDI output; music off");
    midi_running = 0;
    return 0;
}

void midi_stop() {}

void midi_shutdown() { midi_running = 0; }
