/*
 * Turns flags into a list of possible answers, gets an answer and logs it. The list from
 * buttons_of drives the rest: a script's answer must be in it, the SDL box makes its buttons from
 * it, and the fallback is picked out of it. A headless run asks the script; otherwise a registered
 * presenter comes before the SDL box, and an SDL box that can't be shown goes to the script too.
 */
#include "host/host_box.h"

#include <SDL.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/host_script.h"

namespace {

std::function<int(const char*, const char*, unsigned)> box_presenter;

std::vector<int> buttons_of(unsigned flags) {
    // Only the low four bits count here: 0x34 is yes/no with the exclamation icon and gives Yes
    // and No. Values without a case get a single OK, so the list is never empty.
    switch (flags & 0xF) {
        case host_box_ok_cancel: return {host_answer_ok, host_answer_cancel};
        case host_box_abort_retry_ignore: return {host_answer_abort, host_answer_retry, host_answer_ignore};
        case host_box_yes_no_cancel: return {host_answer_yes, host_answer_no, host_answer_cancel};
        case host_box_yes_no: return {host_answer_yes, host_answer_no};
        case host_box_retry_cancel: return {host_answer_retry, host_answer_cancel};
        default: return {host_answer_ok};
    }
}

// Cancel goes before No, and a box with neither gives its first button, such as Abort for
// abort/retry/ignore. The list must not be empty, or front() is undefined.
int cautious_answer(const std::vector<int>& buttons) {
    for (int b : buttons)
        if (b == host_answer_cancel) return b;
    for (int b : buttons)
        if (b == host_answer_no) return b;
    return buttons.front();
}

const char* answer_name(int a) {
    switch (a) {
        case host_answer_ok: return "ok";
        case host_answer_cancel: return "cancel";
        case host_answer_abort: return "abort";
        case host_answer_retry: return "retry";
        case host_answer_ignore: return "ignore";
        case host_answer_yes: return "yes";
        case host_answer_no: return "no";
        default: return "?";
    }
}

int answer_from_name(const std::string& s) {
    // The answers run from 1 to 7; the 0 for an unknown name matches no button.
    for (int a = 1; a <= 7; ++a)
        if (s == answer_name(a)) return a;
    return 0;
}

int scripted_answer(const std::vector<int>& buttons) {
    HostScriptLine line;
    if (host_script_take("box", line) && !line.args.empty()) {
        const int a = answer_from_name(line.args[0]);
        // A name counts only if the box has that button: "yes" on an OK/Cancel box is logged and
        // Cancel returned.
        for (int b : buttons)
            if (b == a) return a;
        host_log("script: line %d: box answer '%s' is not a button of this box", line.line,
                 line.args[0].c_str());
    }
    return cautious_answer(buttons);
}

const char* label_of(int a) {
    switch (a) {
        case host_answer_ok: return "OK";
        case host_answer_cancel: return "Cancel";
        case host_answer_retry: return "Retry";
        case host_answer_abort: return "Abort";
        case host_answer_ignore: return "Ignore";
        case host_answer_yes: return "Yes";
        case host_answer_no: return "No";
        default: return "?";
    }
}

int sdl_box(const char* text, const char* caption, unsigned flags, const std::vector<int>& buttons, bool& shown) {
    std::vector<SDL_MessageBoxButtonData> data;
    for (int b : buttons) {
        SDL_MessageBoxButtonData d{};
        d.buttonid = b;
        d.text = label_of(b);
        if (b == buttons.front()) d.flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        // A lone OK is both first and cautious, so the flags are combined and Return and Escape
        // both press it.
        if (b == cautious_answer(buttons)) d.flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        data.push_back(d);
    }
    SDL_MessageBoxData box{};
    const unsigned icon = flags & 0xF0;
    box.flags = icon == host_box_icon_stop          ? SDL_MESSAGEBOX_ERROR
                : icon == host_box_icon_exclamation ? SDL_MESSAGEBOX_WARNING
                                                    : SDL_MESSAGEBOX_INFORMATION;
    box.title = caption ? caption : "";
    box.message = text ? text : "";
    box.numbuttons = static_cast<int>(data.size());
    // Taken after the last push_back, since growing the vector can move its array.
    box.buttons = data.data();
    int pressed = 0;
    shown = SDL_ShowMessageBox(&box, &pressed) == 0;
    // Button ids start at 1, so 0 or less means the box closed without a button being pressed.
    return shown && pressed > 0 ? pressed : cautious_answer(buttons);
}

}  // namespace

void host_box_set_presenter(std::function<int(const char*, const char*, unsigned)> presenter) {
    box_presenter = std::move(presenter);
}

int host_message_box(const char* text, const char* caption, unsigned flags) {
    const std::vector<int> buttons = buttons_of(flags);
    int answer = 0;
    if (host_headless()) {
        answer = scripted_answer(buttons);
    } else if (box_presenter) {
        answer = box_presenter(text, caption, flags);
    } else {
        bool shown = false;
        answer = sdl_box(text, caption, flags, buttons, shown);
        // sdl_box returns a button even when it fails, so only shown tells a failed box from a
        // real answer.
        if (!shown) {
            std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
            answer = scripted_answer(buttons);
        }
    }
    host_log("box \"%s\" \"%s\" -> %s", caption ? caption : "", text ? text : "", answer_name(answer));
    return answer;
}
