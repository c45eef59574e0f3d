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

// Not built yet: the state handlers come with the markers' drawing.
void marker_update_all() {}
