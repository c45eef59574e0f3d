/*
 * Keeps the waiting characters in a flat array whose front is index 0, so taking one shifts the
 * rest down and clearing needs only a length of 0.
 */
#include "platform/key.h"

#include <cstring>

std::uint8_t key_queue[key_queue_capacity];
std::uint8_t key_queue_length = 0;

void key_queue_push(int character) {
    if (key_queue_length >= key_queue_capacity) return;
    key_queue[key_queue_length++] = static_cast<std::uint8_t>(character);
}

int key_queue_count() { return key_queue_length; }

int key_queue_pop() {
    if (key_queue_length == 0) return 0;
    const int c = key_queue[0];
    --key_queue_length;
    std::memmove(key_queue, key_queue + 1, key_queue_length);
    return c;
}

void key_queue_clear() { key_queue_length = 0; }
