// Message boxes. The buttons and icons are given as flags, the answer comes back
// as the number of the button pressed, in the numbering the game code uses.
#pragma once

#include <functional>

// Buttons (low four bits) and icons.
constexpr unsigned host_box_ok = 0x0;
constexpr unsigned host_box_ok_cancel = 0x1;
constexpr unsigned host_box_abort_retry_ignore = 0x2;
constexpr unsigned host_box_yes_no_cancel = 0x3;
constexpr unsigned host_box_yes_no = 0x4;
constexpr unsigned host_box_retry_cancel = 0x5;
constexpr unsigned host_box_icon_stop = 0x10;
constexpr unsigned host_box_icon_question = 0x20;
constexpr unsigned host_box_icon_exclamation = 0x30;
constexpr unsigned host_box_icon_information = 0x40;
constexpr unsigned host_box_foreground = 0x10000;

// Answers.
constexpr int host_answer_ok = 1;
constexpr int host_answer_cancel = 2;
constexpr int host_answer_abort = 3;
constexpr int host_answer_retry = 4;
constexpr int host_answer_ignore = 5;
constexpr int host_answer_yes = 6;
constexpr int host_answer_no = 7;

// Shows a modal message box and returns the answer.
//
// Headless: the answer is the next "box" line of the script; when the script has
// none (or names a button the box does not have), the answer is the box's
// cautious one: OK for an OK box, Cancel where there is a Cancel button, else No.
// Every box is written to the host log as
//   box "<caption>" "<text>" -> <answer>
// Sdl: a real box; without a display it falls back to the headless rule and
// also prints the text to standard error.
int host_message_box(const char* text, const char* caption, unsigned flags);

// The window layer registers the form that draws inside its window; without
// one the standalone box is used.
void host_box_set_presenter(std::function<int(const char*, const char*, unsigned)> presenter);
