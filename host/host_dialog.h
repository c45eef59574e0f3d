// Modal dialogs whose templates live in the code: static text, list boxes
// (entries with item data, a selection, double-click), edit lines with a
// length limit, buttons, a caption, focus, and window timers that tick inside
// the modal loop.
//
// Headless, a dialog is driven by the script's "dialog" lines, taken in file
// order while a dialog of that id is open:
//
//   dialog <id> pick <index>            select entry index of the first list
//   dialog <id> double <index>          double-click it
//   dialog <id> type <text>             the text of the first edit line
//   dialog <id> press <button id>       press a button
//   dialog <id> wait <n> [<button id>]  wait until the first list has n entries,
//                                       pressing the button every half second
//   dialog <id> sleep <ms>              let that much time pass
//
// A dialog with no line of its own and no timer running is cancelled (button
// 2) rather than waiting forever; so is a wait that lasts more than 120 s.
// Every action is written to the host log.
//
// A dialog with a timer but no line of its own ends by itself or is cancelled
// after 120 s.
//
// Sdl: the dialog is drawn with Dear ImGui in a window of its own and worked
// with the mouse and keyboard (Enter presses button 1, Esc button 2); without
// a window it falls back to the script.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

enum class HostControl : std::uint8_t { text, list, edit, button };

struct HostDialogControl {
    HostControl kind = HostControl::text;
    int id = 0;
    std::string text;      // static text, button label, initial edit text
    int limit = 0;         // edit lines: characters at most (0: 255)
};

struct HostDialogTemplate {
    int id = 0;
    std::string caption;
    std::vector<HostDialogControl> controls;
};

struct HostDialog;

enum class HostDialogEvent : std::uint8_t { init, command, double_click, timer };
// command: the button id; double_click: the list id; timer: the timer id.
using HostDialogProc = std::function<void(HostDialog* dialog, HostDialogEvent event, int id)>;

// Runs the dialog modally; answers the result given to host_dialog_end.
int host_dialog_run(const HostDialogTemplate& dialog, const HostDialogProc& proc);
void host_dialog_end(HostDialog* dialog, int result);
int host_dialog_id(const HostDialog* dialog);

void host_dialog_set_caption(HostDialog* dialog, const std::string& caption);
void host_dialog_focus(HostDialog* dialog, int control);

// List boxes.
int host_dialog_list_add(HostDialog* dialog, int list, const std::string& text, std::uint64_t data);
void host_dialog_list_reset(HostDialog* dialog, int list);
int host_dialog_list_count(const HostDialog* dialog, int list);
int host_dialog_list_selection(const HostDialog* dialog, int list);  // -1 none
void host_dialog_list_select(HostDialog* dialog, int list, int index);
std::uint64_t host_dialog_list_data(const HostDialog* dialog, int list, int index);

// Edit lines.
std::string host_dialog_edit_text(const HostDialog* dialog, int edit);
void host_dialog_set_limit(HostDialog* dialog, int edit, int limit);

// Timers ticking inside the modal loop.
void host_dialog_timer_start(HostDialog* dialog, int timer, std::uint32_t period_ms);
void host_dialog_timer_stop(HostDialog* dialog, int timer);

// What the modal loop does while nothing happens: waits that long (default:
// the host clock's wait). The network set-up waits on its transport here.
void host_dialog_set_idle(std::function<void(std::uint32_t ms)> idle);
