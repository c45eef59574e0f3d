// The typed-key queue between the window procedure and the keyboard handlers:
// characters are appended at the end and taken from the front.
#pragma once

#include <cstdint>

constexpr int key_queue_capacity = 40;
extern std::uint8_t key_queue[key_queue_capacity];
extern std::uint8_t key_queue_length;

// Appends a character when fewer than 40 are waiting, else drops it.
void key_queue_push(int character);
int key_queue_count();
// Takes the first character. Callers test key_queue_count first; an empty
// queue gives 0 and stays empty.
int key_queue_pop();
// Empties the queue.
void key_queue_clear();
