#include "media/flc.h"

#include <cstdio>
#include <string>

#include "host/host.h"
#include "host/host_file.h"
#include "platform/data.h"

// The decoder is not built yet: an animation that is on the disc is reported
// and not played, one that is missing is skipped, as the logo screens expect.
int flc_open(const char* name, int) {
    const std::string path = std::string(data_main_folder) + name;
    if (!host_file_exists(path)) return 0;
    host_log("flc: %s is on the disc but cannot be decoded yet", name);
    return 0;
}

int flc_next_frame() { return 0; }
void flc_show_frame() {}
void flc_close() {}
