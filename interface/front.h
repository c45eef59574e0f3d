// Front end: the state machine between levels and its resources.
#pragma once

#include <cstdint>

// 1 while the front-end resources are loaded.
extern std::uint8_t front_loaded;
// The state of the machine: 1 start, 2 choose a level, 3 end-of-level
// picture, 4 results table, 5 leave to play, 6 quit the program.
extern std::uint8_t front_state;

// Runs the front end from the state given until a level is to be played.
void front_run(std::uint8_t start);
void front_load();
void front_free();
