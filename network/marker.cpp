#include "network/marker.h"

std::array<FeedbackMarker, marker_count> feedback_markers{};

FeedbackMarker* marker_alloc() {
    for (FeedbackMarker& m : feedback_markers)
        if (m.state == marker_free_state) return &m;
    return nullptr;
}

FeedbackMarker* marker_find_state(std::uint8_t state) {
    for (FeedbackMarker& m : feedback_markers)
        if (m.state == state) return &m;
    return nullptr;
}

void marker_place(std::int16_t x, std::int16_t y, std::uint8_t state, std::uint8_t frame, std::uint8_t sub_kind) {
    FeedbackMarker* m = marker_alloc();
    if (!m) return;
    *m = FeedbackMarker{};
    m->x = x;
    m->y = y;
    m->state = state;
    m->frame = frame;
    m->sub_kind = sub_kind;
}

FeedbackMarker* marker_find_state_4_or_7() {
    for (FeedbackMarker& m : feedback_markers)
        if (m.state == 4 || m.state == 7) return &m;
    return nullptr;
}

FeedbackMarker* marker_find_by_key(std::uint32_t key) {
    for (FeedbackMarker& m : feedback_markers) {
        const std::uint8_t s = m.state;
        const bool thing_state = (s >= 9 && s <= 15) || s == 17 || s == 19 || (s >= 23 && s <= 29);
        if (thing_state && m.key == key) return &m;
    }
    return nullptr;
}

FeedbackMarker* marker_find_held() {
    for (FeedbackMarker& m : feedback_markers) {
        const std::uint8_t s = m.state;
        if ((s == 16 || s == 18 || s == 20 || s == 21) && m.held == 1) return &m;
    }
    return nullptr;
}

void marker_set_idle_pointer(FeedbackMarker& m) {
    m.state = 22;
    m.frame = 77;
    m.counter = 0;
    m.phase = 0;
}

// Not built yet: the state handlers come with the markers' drawing.
void marker_update_all() {}
