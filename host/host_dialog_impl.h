// The inside of a dialog, shared by the scripted loop and the SDL window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/host_dialog.h"

struct HostDialogListEntry {
    std::string text;
    std::uint64_t data = 0;
};

struct HostDialogTimer {
    int id;
    std::uint64_t period_us;
    std::uint64_t due_us;
};

struct HostDialog {
    HostDialogTemplate tmpl;
    HostDialogProc proc;
    bool ended = false;
    int result = 0;
    int focus = 0;
    bool focus_pending = false;  // the window is to move the keyboard focus there
    std::vector<std::vector<HostDialogListEntry>> lists;  // per control (empty for others)
    std::vector<int> selection;
    std::vector<std::string> edits;
    std::vector<HostDialogTimer> timers;

    int index_of(int id) const {
        for (std::size_t i = 0; i < tmpl.controls.size(); ++i)
            if (tmpl.controls[i].id == id) return static_cast<int>(i);
        return -1;
    }
    int first_of(HostControl kind) const {
        for (const auto& c : tmpl.controls)
            if (c.kind == kind) return c.id;
        return -1;
    }
    void send(HostDialogEvent e, int id) {
        if (!ended) proc(this, e, id);
    }
};

// Sends the timer events that are due.
void host_dialog_run_timers(HostDialog& d);
// Lets about ms pass doing the set idle work.
void host_dialog_wait_idle(std::uint32_t ms);
// The SDL window of a dialog: whether one can be opened, and the modal loop
// in it (-1 when no window could be made).
bool host_dialog_sdl_available();
int host_dialog_sdl_run(HostDialog& d);
