/*
 * Draws the installer's backdrop, dialogs and progress bar with ImGui in one borderless window,
 * made at first need by ensure_window. What reaches the screen is composed in frame, which takes
 * events and then layers picture, progress dialog and at most one dialog passed in as a callback.
 * Modal dialogs repeat frame until the callback has an answer, while long steps call step_frame,
 * which spaces the redraws. Window, renderer and picture are shared file-level pointers, valid
 * until host_setup_sdl_close destroys them.
 */
#include "host/host_setup_sdl.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "host/host.h"
#include "host/host_box.h"
#include "host/host_file.h"
#include "host/host_sdl.h"

namespace fs = std::filesystem;

namespace {

SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
SDL_Texture* picture = nullptr;
bool gui_started = false;

bool progress_shown = false;
std::string progress_text = "Installing Messages, go here!!!";
int progress_pos = 0;

constexpr ImGuiWindowFlags dialog_flags =
    ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
    ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings;

bool ensure_window(const char* title) {
    if (window) return true;
    // The size of the screen, borderless at its top left corner: a full-screen
    // backdrop even where no window manager makes it one.
    SDL_DisplayMode mode{};
    int w = 640, h = 480;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0) {
        w = mode.w;
        h = mode.h;
    }
    window = SDL_CreateWindow(title ? title : "", 0, 0, w, h, SDL_WINDOW_BORDERLESS | SDL_WINDOW_SHOWN);
    if (!window) {
        std::fprintf(stderr, "installer: cannot open a window: %s\n", SDL_GetError());
        // The lines below use the window unchecked, so they rely on host_exit not returning.
        host_exit(1);
    }
    renderer = SDL_CreateRenderer(window, -1, 0);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        std::fprintf(stderr, "installer: cannot draw in the window: %s\n", SDL_GetError());
        host_exit(1);
    }
    SDL_RaiseWindow(window);
    SDL_SetWindowInputFocus(window);
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
    ImGui::StyleColorsClassic();
    // Dialogs are opaque: nothing of the picture or the progress dialog shows
    // through them.
    for (ImGuiCol c : {ImGuiCol_WindowBg, ImGuiCol_ChildBg, ImGuiCol_PopupBg, ImGuiCol_FrameBg})
        ImGui::GetStyle().Colors[c].w = 1.0f;
    ImGui_ImplSDL2_InitForSDLRenderer(window);
    ImGui_ImplSDLRenderer_Init(renderer);
    gui_started = true;
    return true;
}

// One frame: events, the backdrop, the progress dialog, then the dialog drawn
// by draw (if any).
void frame(const std::function<void()>& draw) {
    // The GUI reads keys as held or not at each frame, so a key released in
    // the frame it was pressed in is released only at the next one.
    static std::vector<SDL_Event> held_back;
    std::vector<SDL_Event> releases;
    // Swapping first means a release waits one frame only and is delivered ahead of newer events.
    releases.swap(held_back);
    for (const SDL_Event& r : releases) ImGui_ImplSDL2_ProcessEvent(&r);
    std::vector<SDL_Scancode> pressed;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_KEYDOWN) pressed.push_back(e.key.keysym.scancode);
        if (e.type == SDL_KEYUP &&
            std::find(pressed.begin(), pressed.end(), e.key.keysym.scancode) != pressed.end()) {
            held_back.push_back(e);
            continue;
        }
        ImGui_ImplSDL2_ProcessEvent(&e);
        // The backdrop cannot be closed: close requests are ignored.
    }
    // Checked in each frame, so a signal also ends an installer that waits in a modal dialog.
    if (const int sig = host_take_signal()) {
        host_log("setup: signal %d", sig);
        host_exit(1);
    }
    // ImGui::NewFrame reads the display size and input that the two back ends set up, so it comes
    // after them and after the events above.
    ImGui_ImplSDLRenderer_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    const ImVec2 centre(ImGui::GetIO().DisplaySize.x * 0.5f, ImGui::GetIO().DisplaySize.y * 0.5f);
    if (progress_shown) {
        // The pivot of 0.5 puts the dialog's middle on the centre: in a window 1024 wide, the 372
        // wide dialog runs from x 326 to 698. Height 0 fits the contents.
        ImGui::SetNextWindowPos(centre, ImGuiCond_Always, ImVec2(0.5f, 0.5f));
        ImGui::SetNextWindowSize(ImVec2(372, 0), ImGuiCond_Always);
        ImGui::Begin("Installing ", nullptr, dialog_flags & ~ImGuiWindowFlags_AlwaysAutoResize);
        ImGui::TextUnformatted(progress_text.c_str());
        ImGui::ProgressBar(static_cast<float>(progress_pos) / 100.0f, ImVec2(-1, 0), "");
        ImGui::End();
    }
    if (draw) {
        ImGui::SetNextWindowPos(centre, ImGuiCond_Always, ImVec2(0.5f, 0.5f));
        draw();
    }
    ImGui::Render();
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    if (picture) SDL_RenderCopy(renderer, picture, nullptr, nullptr);
    ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
    SDL_RenderPresent(renderer);
}

// A frame during a long step, at most one each 15 ms; events are taken at
// every call.
void step_frame() {
    static Uint32 last = 0;
    const Uint32 now = SDL_GetTicks();
    // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF8 to 4 is 12
    // ms, still too soon. Pumping only gathers events into SDL's queue, where the next drawn frame
    // handles them.
    if (last != 0 && now - last < 15) {
        SDL_PumpEvents();
        return;
    }
    last = now;
    frame(nullptr);
}

// Runs a modal dialog until draw sets done.
void modal(const std::function<void(bool& done)>& draw) {
    // draw runs inside an ImGui frame, so it must finish its window even when it sets done, and
    // must not start another modal, which would begin a frame within a frame.
    bool done = false;
    while (!done) {
        frame([&] { draw(done); });
        SDL_Delay(10);
    }
}

bool edit_line(const char* label, std::string& text, std::size_t limit, bool focus) {
    // ImGui edits a fixed char buffer, so text is copied in and out at each call. The extra byte
    // holds the closing zero; with limit 3, "GAMES" comes back as "GAM".
    std::vector<char> buf(limit + 1, '\0');
    std::memcpy(buf.data(), text.data(), std::min(text.size(), limit));
    // Focus goes to the next widget. Callers ask for it in the first frame only, or the line would
    // take it back from the buttons each time.
    if (focus) ImGui::SetKeyboardFocusHere();
    ImGui::SetNextItemWidth(460);
    const bool enter = ImGui::InputText(label, buf.data(), buf.size(), ImGuiInputTextFlags_EnterReturnsTrue);
    text = buf.data();
    return enter;
}

// True when the key goes down and again at ImGui's repeat rate while it is held, which keeps a
// held arrow key scrolling.
bool key(ImGuiKey k) { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(k)); }

std::vector<std::string> subfolders(const std::string& drive_form) {
    std::vector<std::string> out;
    const std::string local = host_path(drive_form);
    std::error_code ec;
    for (fs::directory_iterator it(local, ec), end; !ec && it != end; it.increment(ec)) {
        // A separate code, as the loop ends on ec: an entry whose type cannot be read is left out
        // and the walk goes on.
        std::error_code e2;
        if (it->is_directory(e2)) out.push_back(it->path().filename().string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::string parent_of(const std::string& folder) {
    const std::size_t cut = folder.find_last_of('\\');
    if (cut == std::string::npos || cut <= 2) return folder.substr(0, 2) + "\\";
    return folder.substr(0, cut);
}

std::string child_of(const std::string& folder, const std::string& name) {
    return (folder.size() > 3 || folder.back() != '\\' ? folder + "\\" : folder) + name;
}

// A message box drawn on the backdrop, over the progress dialog.
int box_on_backdrop(const char* text, const char* caption, unsigned flags) {
    std::vector<std::pair<int, const char*>> buttons;
    // The low four bits pick the buttons and an unlisted value gives a lone OK. The order counts:
    // Enter answers with the first button, Escape with the last if there are several.
    switch (flags & 0xF) {
        case host_box_ok_cancel: buttons = {{host_answer_ok, "OK"}, {host_answer_cancel, "Cancel"}}; break;
        case host_box_abort_retry_ignore:
            buttons = {{host_answer_abort, "Abort"}, {host_answer_retry, "Retry"}, {host_answer_ignore, "Ignore"}};
            break;
        case host_box_yes_no_cancel:
            buttons = {{host_answer_yes, "Yes"}, {host_answer_no, "No"}, {host_answer_cancel, "Cancel"}};
            break;
        case host_box_yes_no: buttons = {{host_answer_yes, "Yes"}, {host_answer_no, "No"}}; break;
        case host_box_retry_cancel: buttons = {{host_answer_retry, "Retry"}, {host_answer_cancel, "Cancel"}}; break;
        default: buttons = {{host_answer_ok, "OK"}};
    }
    int answer = 0;
    // ImGui hides what follows ## but counts it in the window's id, which keeps a box apart from a
    // dialog of the same title.
    const std::string title = std::string(caption && *caption ? caption : " ") + "##box";
    modal([&](bool& done) {
        ImGui::Begin(title.c_str(), nullptr, dialog_flags);
        ImGui::TextUnformatted(text ? text : "");
        ImGui::Spacing();
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            if (i > 0) ImGui::SameLine();
            if (ImGui::Button(buttons[i].second, ImVec2(80, 0))) answer = buttons[i].first;
        }
        if (key(ImGuiKey_Enter)) answer = buttons.front().first;
        if (key(ImGuiKey_Escape) && buttons.size() > 1) answer = buttons.back().first;
        ImGui::End();
        // 0 means unanswered, so the answer codes have to be nonzero.
        done = answer != 0;
    });
    return answer;
}

}  // namespace

void host_setup_sdl_open(const char* title, const std::uint8_t* pixels, int width, int height,
                         const std::uint8_t (*palette)[4]) {
    ensure_window(title);
    if (pixels && width > 0 && height > 0) {
        picture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, width, height);
        if (picture) {
            // Pixel rows are taken as width bytes with no padding. Each pixel picks a palette
            // entry and becomes four bytes, so pixel 2 fills bytes 8 to 11; the entry's flags byte
            // is left out and alpha is set to 255.
            std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
            for (std::size_t i = 0; i < rgba.size() / 4; ++i) {
                const std::uint8_t* c = palette[pixels[i]];
                rgba[i * 4] = c[0];
                rgba[i * 4 + 1] = c[1];
                rgba[i * 4 + 2] = c[2];
                rgba[i * 4 + 3] = 255;
            }
            SDL_UpdateTexture(picture, nullptr, rgba.data(), width * 4);
        }
    }
    host_box_set_presenter(box_on_backdrop);
    frame(nullptr);
}

void host_setup_sdl_close() {
    if (!window) return;
    host_box_set_presenter(nullptr);
    // Back ends go before the context they use, and the picture before the renderer that owns it;
    // the reverse would touch freed objects.
    if (gui_started) {
        ImGui_ImplSDLRenderer_Shutdown();
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
        gui_started = false;
    }
    if (picture) SDL_DestroyTexture(picture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    picture = nullptr;
    renderer = nullptr;
    window = nullptr;
}

void host_setup_sdl_pump() {
    if (window) step_frame();
}

// Each frame redraws the whole window, so there is no region to mark; a frame is simply asked for.
void host_setup_sdl_invalidate() { host_setup_sdl_pump(); }

int host_setup_sdl_installdir(std::string& text, std::size_t limit) {
    ensure_window(nullptr);
    int button = 0;
    bool first = true;
    modal([&](bool& done) {
        ImGui::Begin("Select directory to install into", nullptr, dialog_flags);
        const bool enter = edit_line("##folder", text, limit, first);
        first = false;
        if (ImGui::Button("Install") || enter) button = 1002;
        ImGui::SameLine();
        if (ImGui::Button("Browse")) button = 1003;
        ImGui::SameLine();
        // Tested last, so Cancel wins when two answers fall in one frame. The numbers match the
        // button ids in host_setup.h.
        if (ImGui::Button("Cancel") || key(ImGuiKey_Escape)) button = 2;
        ImGui::End();
        done = button != 0;
    });
    return button;
}

int host_setup_sdl_browse(const std::string& start, std::string& result) {
    ensure_window(nullptr);
    // start need not exist. The loops climb until the folder has a local path and is there: with
    // only C:\GAMES present, C:\GAMES\POG opens as C:\GAMES. Three characters are a root, where
    // the climb ends.
    std::string shown = start;
    while (shown.size() > 3 && host_path(shown).empty()) shown = parent_of(shown);
    std::error_code ec;
    while (shown.size() > 3 && !fs::is_directory(host_path(shown), ec)) shown = parent_of(shown);
    if (shown.size() < 3 || host_path(shown).empty()) shown = "C:\\";
    std::vector<std::string> folders = subfolders(shown);
    int selected = -1;
    int answer = 0;
    modal([&](bool& done) {
        ImGui::Begin("Select Directory", nullptr, dialog_flags);
        ImGui::TextUnformatted(shown.c_str());
        ImGui::TextUnformatted("Directories:");
        // A move to another folder waits here until the window is finished, because refilling
        // folders inside the loop would change the vector being walked.
        std::string go;
        if (ImGui::BeginListBox("##folders", ImVec2(320, 220))) {
            if (shown.size() > 3 && ImGui::Selectable("..", false, ImGuiSelectableFlags_AllowDoubleClick) &&
                ImGui::IsMouseDoubleClicked(0))
                go = parent_of(shown);
            for (int i = 0; i < static_cast<int>(folders.size()); ++i) {
                if (ImGui::Selectable(folders[static_cast<std::size_t>(i)].c_str(), selected == i,
                                      ImGuiSelectableFlags_AllowDoubleClick)) {
                    selected = i;
                    if (ImGui::IsMouseDoubleClicked(0)) go = child_of(shown, folders[static_cast<std::size_t>(i)]);
                }
            }
            ImGui::EndListBox();
        }
        ImGui::TextUnformatted("Drives:");
        ImGui::SameLine();
        ImGui::SetNextItemWidth(120);
        const std::string drive = shown.substr(0, 2);
        if (ImGui::BeginCombo("##drives", drive.c_str())) {
            for (char l = 'A'; l <= 'Z'; ++l) {
                if (host_drive_root(l).empty()) continue;
                const std::string d = std::string(1, l) + ":";
                if (ImGui::Selectable(d.c_str(), d == drive)) go = d + "\\";
            }
            ImGui::EndCombo();
        }
        if (ImGui::Button("OK") || key(ImGuiKey_Enter)) {
            const std::string folder =
                selected >= 0 ? child_of(shown, folders[static_cast<std::size_t>(selected)]) : shown;
            result = child_of(folder, "test.fil");
            answer = 1;
        }
        ImGui::SameLine();
        if (ImGui::Button("Cancel") || key(ImGuiKey_Escape)) answer = 2;
        ImGui::SameLine();
        if (ImGui::Button("Create Dir")) {
            // Create Dir takes the folder shown, even with a subfolder highlighted.
            result = shown;
            answer = 3;
        }
        ImGui::End();
        if (!go.empty()) {
            shown = go;
            folders = subfolders(shown);
            // The old index would name an unrelated folder in the new list; -1 makes OK take the
            // folder shown.
            selected = -1;
        }
        done = answer != 0;
    });
    return answer;
}

int host_setup_sdl_makedir(std::string& name, std::size_t limit) {
    ensure_window(nullptr);
    // -1 marks the dialog as open, since 0 is already the answer for cancel.
    int answer = -1;
    bool first = true;
    modal([&](bool& done) {
        ImGui::Begin("Type name of directory to create", nullptr, dialog_flags);
        const bool enter = edit_line("##name", name, limit, first);
        first = false;
        if (ImGui::Button("Ok") || enter) answer = 1;
        ImGui::SameLine();
        if (ImGui::Button("Cancel") || key(ImGuiKey_Escape)) answer = 0;
        ImGui::End();
        done = answer >= 0;
    });
    return answer;
}

int host_setup_sdl_directx(unsigned& ticked, const std::function<void()>& readme) {
    ensure_window(nullptr);
    int answer = -1;
    while (answer < 0) {
        bool want_readme = false;
        frame([&] {
            ImGui::Begin("DirectX 2 Installation", nullptr, dialog_flags);
            ImGui::PushTextWrapPos(380);
            ImGui::TextUnformatted(
                "There have been reported problems on some machines with DirectX 2 installation. Please click on "
                "the Read Me button before installation!");
            ImGui::PopTextWrapPos();
            bool draw = ticked & 1, play = ticked & 2, sound = ticked & 4;
            ImGui::Checkbox("Install Direct Draw", &draw);
            ImGui::Checkbox("Install Direct Play", &play);
            ImGui::Checkbox("Install Direct Sound", &sound);
            // Rebuilt in each frame, so ticks stand whatever the answer: 7 with Direct Play
            // unticked becomes 1 | 4 = 5. Bits beyond the three are dropped.
            ticked = (draw ? 1u : 0u) | (play ? 2u : 0u) | (sound ? 4u : 0u);
            if (ImGui::Button("Read Me")) want_readme = true;
            ImGui::SameLine();
            if (ImGui::Button("Continue") || key(ImGuiKey_Enter)) answer = 1;
            if (key(ImGuiKey_Escape)) answer = 0;
            ImGui::End();
        });
        // The read-me runs its own frames, so it opens between two of this
        // dialog's.
        if (want_readme && answer < 0) readme();
        SDL_Delay(10);
    }
    return answer;
}

int host_setup_sdl_readme(int range_max, int page, const std::function<int(int code, int thumb)>& scroll,
                          const std::function<const char*()>& text) {
    ensure_window(nullptr);
    int answer = -1;
    // Follows what scroll returns and starts at 0, so the caller's text has to start at its first
    // line to agree with the bar.
    int position = 0;
    modal([&](bool& done) {
        ImGui::Begin("Read Me", nullptr, dialog_flags);
        ImGui::BeginChild("##text", ImVec2(406, 344), true, ImGuiWindowFlags_NoScrollbar);
        ImGui::PushTextWrapPos(0.0f);
        ImGui::TextUnformatted(text());
        ImGui::PopTextWrapPos();
        ImGui::EndChild();
        ImGui::SameLine();
        int thumb = position;
        // The bar's thumb covers a page: the top line runs over the range
        // less a page.
        const int last = std::max(0, range_max - page + 1);
        if (ImGui::VSliderInt("##bar", ImVec2(24, 344), &thumb, last, 0, "")) position = scroll(5, thumb);
        const float wheel = ImGui::GetIO().MouseWheel;
        // The sign alone counts, so one frame's wheel movement makes one request. The text has
        // already been drawn, so a scroll shows in the next frame.
        if (wheel > 0) position = scroll(0, 0);
        if (wheel < 0) position = scroll(1, 0);
        if (key(ImGuiKey_UpArrow)) position = scroll(0, 0);
        if (key(ImGuiKey_DownArrow)) position = scroll(1, 0);
        if (key(ImGuiKey_PageUp)) position = scroll(2, 0);
        if (key(ImGuiKey_PageDown)) position = scroll(3, 0);
        if (key(ImGuiKey_Home)) position = scroll(6, 0);
        if (key(ImGuiKey_End)) position = scroll(7, 0);
        if (ImGui::Button("Continue") || key(ImGuiKey_Enter)) answer = 1;
        if (key(ImGuiKey_Escape)) answer = 0;
        ImGui::End();
        done = answer >= 0;
    });
    return answer;
}

void host_setup_sdl_progress(bool open, const char* text, int pos) {
    if (!open) {
        progress_shown = false;
        progress_text = "Installing Messages, go here!!!";
        progress_pos = 0;
    } else {
        progress_shown = true;
        // Null text and a negative position leave the old value, so either can change alone. A
        // position of 150 is stored as 100.
        if (text) progress_text = text;
        if (pos >= 0) progress_pos = std::clamp(pos, 0, 100);
    }
    // step_frame may skip the drawing; the stored values then show at the next frame.
    if (window) step_frame();
}
