/*
 * Joins the script's read-me pieces into one text and keeps a top line for the dialog. The dialog
 * calls back into the view: scroll moves the top line and shown returns the text from there.
 */
#include "installer/readme.h"

#include "host/host_setup.h"

ReadmeView::ReadmeView(const ScriptList& list) {
    for (const char* piece : list) {
        if (!piece) break;
        for (const char* p = piece; *p && text_.size() < readme_text_max; ++p) {
            char c = *p;
            // The pair takes two source characters but stores one, so the extra step skips the
            // "n".
            if (p[0] == '\\' && p[1] == 'n') {
                c = '\n';
                ++p;
            } else if (c == '\r') {
                continue;
            }
            text_.push_back(c);
            if (c == '\n') ++numlines_;
        }
    }
}

int ReadmeView::scroll(int code, int thumb) {
    int next;
    switch (code) {
        case readme_line_up: next = top_ - 1; break;
        case readme_line_down: next = top_ + 1; break;
        case readme_page_up: next = top_ - readme_page; break;
        case readme_page_down: next = top_ + readme_page; break;
        case readme_thumb_position:
        case readme_thumb_track: next = thumb; break;
        case readme_top: next = 0; break;
        case readme_bottom: next = numlines_ - 1; break;
        default: return top_;
    }
    // With 30 line feeds, a page down from 20 aims at 44 and stops at 30. With none, the bottom
    // request aims at -1 and becomes 0.
    if (next < 0) next = 0;
    if (next > numlines_) next = numlines_;
    top_ = next;
    return top_;
}

const char* ReadmeView::shown() const {
    const char* p = text_.c_str();
    for (int i = 0; i < top_ && *p; ++p)
        if (*p == '\n') ++i;
    // Points into text_, so it is valid only while the view lives.
    return p;
}

int readme_dialog(const ScriptList& list) {
    if (list.empty() || !list[0]) return 1;
    ReadmeView view(list);
    // The callbacks hold the local view by reference and must not outlive this call.
    return host_setup_readme(
        view.range_max(), readme_page, [&view](int code, int thumb) { return view.scroll(code, thumb); },
        [&view] { return view.shown(); });
}
