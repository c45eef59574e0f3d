// The dialogs drawn in an SDL window of their own with Dear ImGui, through
// its SDL platform and SDL-renderer backends.
#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>

#include <algorithm>
#include <cstring>

#include "host/host.h"
#include "host/host_dialog_impl.h"

namespace {

// One frame of the dialog's controls; events go to its procedure.
void controls(HostDialog& d) {
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::Begin("##dialog", nullptr,
                 ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings);
    // Input is only noted during the loop and sent after ImGui::End, since the procedure may add
    // or clear the very list entries being walked here.
    int pressed = 0;
    int double_clicked = 0;
    bool first_button = true;
    for (std::size_t i = 0; i < d.tmpl.controls.size(); ++i) {
        const HostDialogControl& c = d.tmpl.controls[i];
        // The control's id scopes the fixed labels below, so two lists may both be named ##list;
        // without it ImGui would take them for one widget.
        ImGui::PushID(c.id);
        switch (c.kind) {
            case HostControl::text:
                ImGui::TextWrapped("%s", c.text.c_str());
                break;
            case HostControl::list: {
                auto& entries = d.lists[i];
                if (ImGui::BeginListBox("##list", ImVec2(-FLT_MIN, 8 * ImGui::GetTextLineHeightWithSpacing()))) {
                    for (std::size_t k = 0; k < entries.size(); ++k) {
                        ImGui::PushID(static_cast<int>(k));
                        const bool selected = d.selection[i] == static_cast<int>(k);
                        if (ImGui::Selectable(entries[k].text.c_str(), selected,
                                              ImGuiSelectableFlags_AllowDoubleClick)) {
                            // Set before the event is sent, so that a procedure handling the
                            // double-click finds the clicked entry selected.
                            d.selection[i] = static_cast<int>(k);
                            if (ImGui::IsMouseDoubleClicked(0)) double_clicked = c.id;
                        }
                        ImGui::PopID();
                    }
                    ImGui::EndListBox();
                }
                break;
            }
            case HostControl::edit: {
                const int limit = c.limit > 0 ? c.limit : 255;
                char buf[256] = {};
                std::snprintf(buf, sizeof buf, "%s", d.edits[i].c_str());
                // A request served once: if it stayed set, the keyboard focus would be pulled back
                // in each frame. ImGui wants the call just before the widget it is meant for.
                if (d.focus == c.id && d.focus_pending) {
                    ImGui::SetKeyboardFocusHere();
                    d.focus_pending = false;
                }
                ImGui::SetNextItemWidth(-FLT_MIN);
                if (ImGui::InputText("##edit", buf, static_cast<std::size_t>(limit) + 1,
                                     ImGuiInputTextFlags_EnterReturnsTrue)) {
                    pressed = 1;
                }
                d.edits[i] = buf;
                break;
            }
            case HostControl::button:
                // Buttons next to each other in the template share a row, and another kind of
                // control starts a new one: text, button, button, text gives three rows.
                if (!first_button) ImGui::SameLine();
                first_button = false;
                if (ImGui::Button(c.text.c_str())) pressed = c.id;
                break;
        }
        if (c.kind != HostControl::button) first_button = true;
        ImGui::PopID();
    }
    // Escape counts only if the template has a control with id 2, and it overrides a button
    // clicked in the same frame.
    if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape)) && d.index_of(2) >= 0) pressed = 2;
    // Enter typed in an edit line is reported by InputText above, so this branch leaves out frames
    // where ImGui wants text input.
    if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter)) && !pressed && d.index_of(1) >= 0 &&
        !ImGui::GetIO().WantTextInput)
        pressed = 1;
    ImGui::End();
    // At most one event goes out in a frame; a double-click comes before a press.
    if (double_clicked) {
        host_log("dialog %d: double-click entry %d", d.tmpl.id, host_dialog_list_selection(&d, double_clicked));
        d.send(HostDialogEvent::double_click, double_clicked);
    } else if (pressed) {
        host_log("dialog %d: press %d", d.tmpl.id, pressed);
        d.send(HostDialogEvent::command, pressed);
    }
}

}  // namespace

bool host_dialog_sdl_available() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    return SDL_GetNumVideoDisplays() > 0;
}

int host_dialog_sdl_run(HostDialog& d) {
    SDL_Window* w = SDL_CreateWindow(d.tmpl.caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 420, 280,
                                     SDL_WINDOW_SHOWN);
    SDL_Renderer* r = w ? SDL_CreateRenderer(w, -1, 0) : nullptr;
    // If the default renderer cannot be made, the software one is tried before the window is given
    // up.
    if (w && !r) r = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
    if (!w || !r) {
        host_log("dialog %d: no window (%s); scripted instead", d.tmpl.id, SDL_GetError());
        if (r) SDL_DestroyRenderer(r);
        if (w) SDL_DestroyWindow(w);
        return -1;
    }
    IMGUI_CHECKVERSION();
    ImGuiContext* ctx = ImGui::CreateContext();
    // Without this ImGui would keep an imgui.ini file in the working directory.
    ImGui::GetIO().IniFilename = nullptr;
    ImGui::StyleColorsClassic();
    ImGui_ImplSDL2_InitForSDLRenderer(w);
    ImGui_ImplSDLRenderer_Init(r);
    // Puts the keyboard into the focused edit line on the first frame, even if the procedure never
    // asked for it.
    d.focus_pending = true;
    std::string title = d.tmpl.caption;
    while (!d.ended) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            ImGui_ImplSDL2_ProcessEvent(&e);
            // The frame sees a key down only if its key up waits for the
            // next frame: a press and release in one batch (a quick tap, or a
            // key sent by a tool) would otherwise leave no trace.
            if (e.type == SDL_KEYDOWN) break;
            if ((e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE &&
                 e.window.windowID == SDL_GetWindowID(w)) ||
                e.type == SDL_QUIT) {
                // Closing the window acts as button 2; if the procedure does not end the dialog on
                // it, the dialog ends with 0.
                d.send(HostDialogEvent::command, 2);
                if (!d.ended) host_dialog_end(&d, 0);
            }
        }
        if (d.ended) break;
        host_dialog_run_timers(d);
        if (d.ended) break;
        // host_dialog_set_caption changes only the template's copy; the window title follows here,
        // and only when the two differ.
        if (title != d.tmpl.caption) {
            title = d.tmpl.caption;
            SDL_SetWindowTitle(w, title.c_str());
        }
        ImGui_ImplSDLRenderer_NewFrame();
        ImGui_ImplSDL2_NewFrame();
        ImGui::NewFrame();
        // May end the dialog, but the frame already begun is still rendered, since each NewFrame
        // needs its Render.
        controls(d);
        ImGui::Render();
        SDL_SetRenderDrawColor(r, 192, 192, 192, 255);
        SDL_RenderClear(r);
        ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
        SDL_RenderPresent(r);
        host_dialog_wait_idle(16);
    }
    // The backends are shut down first, as they still use the context, the renderer and the
    // window.
    ImGui_ImplSDLRenderer_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext(ctx);
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(w);
    return d.result;
}
