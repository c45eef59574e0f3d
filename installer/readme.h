// The read-me dialog: the script's read-me pieces joined into one text, shown
// from a top line on with a vertical scroll bar.
#pragma once

#include <cstddef>
#include <string>

#include "installer/script.h"

constexpr std::size_t readme_text_max = 10239;  // characters; the buffer holds 10,240 with the terminator
constexpr int readme_page = 24;

// Scroll requests.
enum ReadmeScroll : int {
    readme_line_up = 0,
    readme_line_down = 1,
    readme_page_up = 2,
    readme_page_down = 3,
    readme_thumb_position = 4,
    readme_thumb_track = 5,
    readme_top = 6,
    readme_bottom = 7,
    readme_end_scroll = 8,
};

class ReadmeView {
public:
    // Joins the pieces (up to the list's end mark): each backslash and "n"
    // becomes a line feed, carriage returns are dropped, every line feed kept
    // counts a line; the text stops at readme_text_max characters.
    explicit ReadmeView(const ScriptList& list);

    const std::string& text() const { return text_; }
    int numlines() const { return numlines_; }
    int top_line() const { return top_; }
    int range_max() const { return numlines_ + readme_page - 1; }
    // Handles a scroll request; returns the top line afterwards.
    int scroll(int code, int thumb);
    // The text from the top line on.
    const char* shown() const;

private:
    std::string text_;
    int numlines_ = 0;
    int top_ = 0;
};

// Shows the read-me of list; 1 for Continue, 0 for cancel, 1 at once when the
// list is empty.
int readme_dialog(const ScriptList& list);
