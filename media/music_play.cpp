/*
 * Checks a tune's name, remembers it with its loop flag and, with music on, stops the old tune and
 * starts the new one. Switching music on takes the same path with the remembered name.
 */
#include "media/music_play.h"

#include <cstring>
#include <string>

#include "host/host.h"
#include "media/music.h"
#include "media/winmidi.h"
#include "platform/data.h"

bool music_tune_name_plain(const char* name) {
    if (!name) return false;
    // Fifteen characters pass; sixteen would leave no room for the terminator.
    const std::size_t n = strnlen(name, sizeof music_tune_name);
    if (n == 0 || n >= sizeof music_tune_name) return false;
    if (std::strpbrk(name, "\\/:") || std::strstr(name, "..")) return false;
    return true;
}

void music_play_tune(const char* name, int loop) {
    // The name comes from level data: it stays inside the main data folder.
    if (!music_tune_name_plain(name)) {
        host_log("music: tune name refused");
        return;
    }
    // music_on_toggle passes the remembered name itself, which needs no copy.
    if (name != music_tune_name) {
        const std::size_t n = strnlen(name, sizeof music_tune_name);
        std::memcpy(music_tune_name, name, n);
        music_tune_name[n] = '\0';
    }
    music_tune_loop = loop ? 1 : 0;
    if (!music_on) return;
    host_log("music: tune %s%s", music_tune_name, music_tune_loop ? " (looping)" : "");
    const std::string path = std::string(data_main_folder) + music_tune_name;
    // midi_play refuses while a tune is playing.
    music_stop();
    midi_play(path.c_str(), music_tune_loop);
    // Opening a tune sets the player's volume to full.
    midi_set_volume(music_volume);
}

void music_on_toggle() {
    if (music_on) {
        music_on = 0;
        midi_stop();
    } else {
        music_on = 1;
        music_play_tune(music_tune_name, music_tune_loop);
    }
}
