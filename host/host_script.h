// The headless backend's script: the file named by POGGLETS_SCRIPT, one
// command a line, words separated by blanks, '#' to the end of a line a comment.
// Each kind of command is a queue of its own, taken in file order:
//
//   box <ok|cancel|yes|no|retry|abort|ignore>   the answer to the next message box
//
// Other parts of the host add their own commands (input events, dialog answers).
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct HostScriptLine {
    int line = 0;                    // line number in the file, from 1
    std::string command;             // first word
    std::vector<std::string> args;   // the words after it
};

// Takes the first remaining line whose command is the one given; false when
// none is left.
bool host_script_take(std::string_view command, HostScriptLine& out);
// Looks at the first remaining line of that command without taking it.
const HostScriptLine* host_script_peek(std::string_view command);
// Replaces the script with the given text (tests).
void host_script_load_text(std::string_view text);
