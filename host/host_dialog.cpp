/*
 * Runs a modal dialog from a template and passes events to its procedure, which changes the dialog
 * through the list, edit and timer functions. host_dialog_run sets up the state for the controls
 * and sends init, then hands over to the SDL window or to the scripted loop. Both loops repeat due
 * timers, input and a short idle wait until host_dialog_end sets the ended flag. That call only
 * marks the dialog, so its caller's code runs on, and HostDialog::send drops later events. Lists,
 * selections and edits run parallel to the template's controls and share their index.
 */
#include "host/host_dialog.h"

#include <algorithm>
#include <cstdlib>

#include "host/host.h"
#include "host/host_clock.h"
#include "host/host_dialog_impl.h"
#include "host/host_script.h"

namespace {

std::function<void(std::uint32_t)> idle_wait;


}  // namespace


namespace {

}  // namespace

void host_dialog_wait_idle(std::uint32_t ms) {
    if (idle_wait) idle_wait(ms);
    else host_clock_advance(static_cast<std::uint64_t>(ms) * 1000);
}

void host_dialog_run_timers(HostDialog& d) {
    const std::uint64_t now = host_clock_micros();
    // The procedure may start or stop timers during send, so the loop goes by index, reads the
    // size anew each time and copies the id first; an iterator or reference could dangle.
    for (std::size_t i = 0; i < d.timers.size() && !d.ended; ++i) {
        if (now < d.timers[i].due_us) continue;
        // The next tick counts from now, not from the missed due time: a 100 ms timer served 350
        // ms late fires once and is next due 100 ms from now.
        d.timers[i].due_us = now + d.timers[i].period_us;
        const int id = d.timers[i].id;
        d.send(HostDialogEvent::timer, id);
    }
}

namespace {

// Progress of a sleep or wait line, which stays in the script over many steps until it is
// satisfied. Both kinds share the waiting flag, so each must clear it when its line is taken.
struct ScriptState {
    std::uint64_t wait_started = 0;
    std::uint64_t last_press = 0;
    bool waiting = false;
};

// One step of the script for the open dialog; false when it has nothing left.
bool script_step(HostDialog& d, ScriptState& st) {
    const HostScriptLine* peeked = host_script_peek("dialog");
    if (!peeked || peeked->args.size() < 2 || std::atoi(peeked->args[0].c_str()) != d.tmpl.id) return false;
    const HostScriptLine copy = *peeked;  // taking the line frees it
    const HostScriptLine* l = &copy;
    const std::string& what = l->args[1];
    const std::string arg = l->args.size() > 2 ? l->args[2] : "";
    const int line = l->line;
    auto take = [] {
        HostScriptLine dummy;
        host_script_take("dialog", dummy);
    };
    const int list = d.first_of(HostControl::list);
    if (what == "pick" || what == "double") {
        // Taken before the event goes out, since the procedure may open another dialog whose loop
        // reads the same script.
        take();
        const int i = std::atoi(arg.c_str());
        host_log("dialog %d: %s entry %d", d.tmpl.id, what.c_str(), i);
        if (list >= 0) host_dialog_list_select(&d, list, i);
        if (what == "double" && list >= 0) d.send(HostDialogEvent::double_click, list);
    } else if (what == "type") {
        take();
        std::string text;
        // Rejoins the words with single spaces: the arguments 7, type, New, York give "New York".
        for (std::size_t k = 2; k < l->args.size(); ++k) text += (k > 2 ? " " : "") + l->args[k];
        const int edit = d.focus && d.index_of(d.focus) >= 0 &&
                                 d.tmpl.controls[static_cast<std::size_t>(d.index_of(d.focus))].kind == HostControl::edit
                             ? d.focus
                             : d.first_of(HostControl::edit);
        const int at = d.index_of(edit);
        if (at >= 0) {
            const int limit = d.tmpl.controls[static_cast<std::size_t>(at)].limit;
            d.edits[static_cast<std::size_t>(at)] = text.substr(0, static_cast<std::size_t>(limit > 0 ? limit : 255));
            host_log("dialog %d: typed \"%s\"", d.tmpl.id, d.edits[static_cast<std::size_t>(at)].c_str());
        }
    } else if (what == "press") {
        take();
        host_log("dialog %d: press %s", d.tmpl.id, arg.c_str());
        d.send(HostDialogEvent::command, std::atoi(arg.c_str()));
    } else if (what == "sleep") {
        const std::uint64_t now = host_clock_micros();
        // Time counts from the first look at the line and later steps only compare, so a sleep of
        // 50 is taken after about five idle waits of 10 ms.
        if (!st.waiting) {
            st.waiting = true;
            st.wait_started = now;
        }
        if (now - st.wait_started >= static_cast<std::uint64_t>(std::atol(arg.c_str())) * 1000) {
            take();
            st.waiting = false;
        }
    } else if (what == "wait") {
        const int n = std::atoi(arg.c_str());
        const std::uint64_t now = host_clock_micros();
        if (!st.waiting) {
            st.waiting = true;
            st.wait_started = now;
            // Zero makes the first press due at once if the clock has already run for half a
            // second; later presses are at least 500000 us apart.
            st.last_press = 0;
        }
        if (list >= 0 && host_dialog_list_count(&d, list) >= n) {
            take();
            st.waiting = false;
            host_log("dialog %d: %d entries", d.tmpl.id, host_dialog_list_count(&d, list));
        } else if (now - st.wait_started > 120000000) {
            take();
            st.waiting = false;
            host_log("dialog %d: gave up waiting for %d entries (script line %d)", d.tmpl.id, n, line);
            // Button 2 lets the procedure cancel in its own way; the dialog is ended with 0 only
            // if it did not.
            d.send(HostDialogEvent::command, 2);
            if (!d.ended) host_dialog_end(&d, 0);
        } else if (l->args.size() > 3 && now - st.last_press >= 500000) {
            st.last_press = now;
            d.send(HostDialogEvent::command, std::atoi(l->args[3].c_str()));
        }
    } else {
        take();
        host_log("script: line %d: bad dialog action", line);
    }
    return true;
}

int run_scripted(HostDialog& d) {
    ScriptState st;
    std::uint64_t last_line = host_clock_micros();
    while (!d.ended) {
        host_dialog_run_timers(d);
        // A timer event may have ended the dialog, and then the next script line must stay for
        // whichever dialog opens next.
        if (d.ended) break;
        const bool scripted = script_step(d, st);
        if (d.ended) break;
        // With neither a line nor a timer there is no source of further events, so the dialog is
        // cancelled now; with a timer the procedure may still end it on a tick.
        if (!scripted && d.timers.empty()) {
            host_log("dialog %d: nothing in the script for it; cancelled", d.tmpl.id);
            d.send(HostDialogEvent::command, 2);
            if (!d.ended) host_dialog_end(&d, 0);
            break;
        }
        // A sleep or wait still in progress also counts as a script line and holds off this 120 s
        // limit.
        if (scripted) last_line = host_clock_micros();
        else if (host_clock_micros() - last_line > 120000000) {
            host_log("dialog %d: nothing in the script for it for 120 s; cancelled", d.tmpl.id);
            d.send(HostDialogEvent::command, 2);
            if (!d.ended) host_dialog_end(&d, 0);
            break;
        }
        // A line that was carried out leads straight to the next one without idling; only an
        // unfinished sleep or wait, or no line at all, lets time pass here.
        if (!scripted || st.waiting) host_dialog_wait_idle(10);
    }
    return d.result;
}

}  // namespace

int host_dialog_run(const HostDialogTemplate& tmpl, const HostDialogProc& proc) {
    HostDialog d;
    // A copy, since the caption and the limits may be changed while the dialog runs.
    d.tmpl = tmpl;
    d.proc = proc;
    d.lists.resize(tmpl.controls.size());
    d.selection.assign(tmpl.controls.size(), -1);
    d.edits.resize(tmpl.controls.size());
    for (std::size_t i = 0; i < tmpl.controls.size(); ++i)
        if (tmpl.controls[i].kind == HostControl::edit) d.edits[i] = tmpl.controls[i].text;
    const int edit = d.first_of(HostControl::edit);
    d.focus = edit >= 0 ? edit : d.first_of(HostControl::list);
    host_log("dialog %d \"%s\" opened", tmpl.id, tmpl.caption.c_str());
    d.send(HostDialogEvent::init, 0);
    int result = 0;
    if (!d.ended) {
        result = -1;
        if (!host_headless() && host_dialog_sdl_available()) result = host_dialog_sdl_run(d);
        // Also reached when the window ran and the dialog ended with a negative result: the
        // scripted loop then stops at once and answers that same result.
        if (result < 0) result = run_scripted(d);
    } else {
        result = d.result;
    }
    host_log("dialog %d closed with %d", tmpl.id, result);
    return result;
}

void host_dialog_end(HostDialog* d, int result) {
    if (!d) return;
    d->ended = true;
    d->result = result;
}

int host_dialog_id(const HostDialog* d) { return d ? d->tmpl.id : 0; }

void host_dialog_set_caption(HostDialog* d, const std::string& caption) {
    if (d) d->tmpl.caption = caption;
}

void host_dialog_focus(HostDialog* d, int control) {
    if (d && d->index_of(control) >= 0) {
        d->focus = control;
        d->focus_pending = true;
    }
}

int host_dialog_list_add(HostDialog* d, int list, const std::string& text, std::uint64_t data) {
    const int at = d ? d->index_of(list) : -1;
    if (at < 0) return -1;
    auto& l = d->lists[static_cast<std::size_t>(at)];
    l.push_back({text, data});
    return static_cast<int>(l.size()) - 1;
}

void host_dialog_list_reset(HostDialog* d, int list) {
    const int at = d ? d->index_of(list) : -1;
    if (at < 0) return;
    d->lists[static_cast<std::size_t>(at)].clear();
    d->selection[static_cast<std::size_t>(at)] = -1;
}

int host_dialog_list_count(const HostDialog* d, int list) {
    const int at = d ? d->index_of(list) : -1;
    return at < 0 ? 0 : static_cast<int>(d->lists[static_cast<std::size_t>(at)].size());
}

int host_dialog_list_selection(const HostDialog* d, int list) {
    const int at = d ? d->index_of(list) : -1;
    return at < 0 ? -1 : d->selection[static_cast<std::size_t>(at)];
}

void host_dialog_list_select(HostDialog* d, int list, int index) {
    const int at = d ? d->index_of(list) : -1;
    if (at < 0) return;
    const int n = static_cast<int>(d->lists[static_cast<std::size_t>(at)].size());
    d->selection[static_cast<std::size_t>(at)] = index >= 0 && index < n ? index : -1;
}

std::uint64_t host_dialog_list_data(const HostDialog* d, int list, int index) {
    const int at = d ? d->index_of(list) : -1;
    if (at < 0) return 0;
    const auto& l = d->lists[static_cast<std::size_t>(at)];
    return index >= 0 && index < static_cast<int>(l.size()) ? l[static_cast<std::size_t>(index)].data : 0;
}

std::string host_dialog_edit_text(const HostDialog* d, int edit) {
    const int at = d ? d->index_of(edit) : -1;
    return at < 0 ? std::string() : d->edits[static_cast<std::size_t>(at)];
}

// Shortens text already entered too, but a limit of 0 or less leaves it as it is.
void host_dialog_set_limit(HostDialog* d, int edit, int limit) {
    const int at = d ? d->index_of(edit) : -1;
    if (at < 0) return;
    d->tmpl.controls[static_cast<std::size_t>(at)].limit = limit;
    auto& e = d->edits[static_cast<std::size_t>(at)];
    if (limit > 0 && e.size() > static_cast<std::size_t>(limit)) e.resize(static_cast<std::size_t>(limit));
}

void host_dialog_timer_start(HostDialog* d, int timer, std::uint32_t period_ms) {
    if (!d) return;
    // Stopping first makes a restart replace the timer: an id occurs at most once in the list, and
    // its period counts anew.
    host_dialog_timer_stop(d, timer);
    const std::uint64_t p = static_cast<std::uint64_t>(period_ms) * 1000;
    d->timers.push_back({timer, p, host_clock_micros() + p});
}

void host_dialog_timer_stop(HostDialog* d, int timer) {
    if (d) std::erase_if(d->timers, [timer](const HostDialogTimer& t) { return t.id == timer; });
}

void host_dialog_set_idle(std::function<void(std::uint32_t)> idle) { idle_wait = std::move(idle); }
