// Feedback markers: the animated marks of orders on their way.
#pragma once

#include <array>
#include <cstdint>

struct FeedbackMarker {
    std::int16_t x = 0;  // world position in pixels
    std::int16_t y = 0;
    std::uint8_t state = 0xFF;  // 0..29; 0xFF = free
    std::uint8_t frame = 0;     // 16 x 16 cell of the marker bank
    std::uint32_t key = 0;      // serial or key of the order
    std::int16_t counter = 0;   // animation counter
    std::uint8_t phase = 0;     // 0 placed, 1 refused
    std::uint8_t spare = 0;
    std::uint8_t sub_kind = 0;  // variant, or the colour of team-coloured markers
    std::uint8_t held = 0;      // 1 while it follows its owner's pointer; 2 after release
};

constexpr std::uint8_t marker_free_state = 0xFF;
constexpr int marker_count = 64;

// Marker states placed by the map's tools.
constexpr std::uint8_t marker_state_lure_flag = 1;
constexpr std::uint8_t marker_state_to_water = 2;
constexpr std::uint8_t marker_state_to_land = 3;

extern std::array<FeedbackMarker, marker_count> feedback_markers;

// The first free marker, or null (the order then goes out without one).
FeedbackMarker* marker_alloc();
// The first marker in the state, or null.
FeedbackMarker* marker_find_state(std::uint8_t state);
// Places a marker (counter 0, phase 0) at (x, y); nothing when none is free.
void marker_place(std::int16_t x, std::int16_t y, std::uint8_t state, std::uint8_t frame, std::uint8_t sub_kind);

// The first marker in state 4 or 7 (a creature held), or null.
FeedbackMarker* marker_find_state_4_or_7();
// The first marker of a held thing (states 9..15, 17, 19, 23..29) with the key.
FeedbackMarker* marker_find_by_key(std::uint32_t key);
// The first marker of a held piece of ground (states 16, 18, 20, 21) that
// still follows its pointer (held 1).
FeedbackMarker* marker_find_held();
// The marker becomes the idle hand pointer (state 22, frame 77).
void marker_set_idle_pointer(FeedbackMarker& m);

void marker_update_all();
