// Feedback markers: the animated marks of orders on their way.
#pragma once

#include <array>
#include <cstddef>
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

// The 64 markers: in the memory pool from marker_init to marker_free (a table
// of the program's own outside a level).
class MarkerTable {
public:
    FeedbackMarker* begin() const { return markers_; }
    FeedbackMarker* end() const { return markers_ + marker_count; }
    FeedbackMarker& operator[](std::size_t i) const { return markers_[i]; }
    static constexpr std::size_t size() { return marker_count; }
    FeedbackMarker* data() const { return markers_; }
    void fill(const FeedbackMarker& m) const {
        for (FeedbackMarker& e : *this) e = m;
    }
    void use(FeedbackMarker* markers) { markers_ = markers; }

private:
    FeedbackMarker* markers_ = nullptr;
};
extern MarkerTable feedback_markers;

struct Image;
// The level's marker bank, "LEV%dPREP": marker_bank_cells cells of 16 x 16
// pixels in a strip 16 wide; null outside a level.
extern Image* marker_bank;
// Level set-up: the markers into the pool, all free with the remote records,
// the bank of the level's graphics set, hand_ground_key := 1. Teardown frees
// them again.
void marker_init();
void marker_free();
// The bank's picture from its file's bytes: exactly 16 x 16 x 100 of them.
bool marker_bank_check(std::size_t size);

// The first free marker, or null (the order then goes out without one).
FeedbackMarker* marker_alloc();
// The first marker in the state, or null.
FeedbackMarker* marker_find_state(std::uint8_t state);
// Places a marker (counter 0, phase 0) at (x, y); nothing when none is free.
void marker_place(std::int16_t x, std::int16_t y, std::uint8_t state, std::uint8_t frame, std::uint8_t sub_kind);

// Per state the refusal state, 0xFF where the marker is removed instead.
extern const std::array<std::uint8_t, 30> marker_release_state;

// Frees the first marker at exactly (x, y) in the state.
void marker_take_at(std::int16_t x, std::int16_t y, std::uint8_t state);
FeedbackMarker* marker_find_state_4_or_7();
// States 4..7, key compared as a 16-bit serial.
FeedbackMarker* marker_find_assign_by_key(std::uint32_t key);
// States 9..15, 17, 19, 23..29.
FeedbackMarker* marker_find_by_key(std::uint32_t key);
// States 16, 18, 20 or 21 while held.
FeedbackMarker* marker_find_held();
// States 16 and 18.
FeedbackMarker* marker_find_hold_by_key(std::uint32_t key);
void marker_take_by_key(std::uint32_t key);
void marker_take_hold_by_key(std::uint32_t key);
// The refusal animation of an order that failed: the release state with
// counter 0 and phase 1, or the marker freed where there is none. Returns 1
// when the marker was freed.
std::uint8_t marker_refuse(FeedbackMarker* m);
void marker_set_idle_pointer(FeedbackMarker& m);

// Per player, what that player's hand holds, as seen by the other machines.
extern std::array<FeedbackMarker, 4> marker_remote_pointers;
// Level set-up: every marker and remote record free.
void marker_reset();

constexpr int marker_bank_cells = 100;
extern const std::array<std::uint8_t, 4> marker_bob_frames;
extern const std::array<std::uint8_t, 2> marker_critter_frames;
extern const std::array<std::uint8_t, 2> marker_critter_refusal;
extern const std::array<std::uint8_t, 2> marker_critter_refusal_length;
extern const std::array<std::uint8_t, 4> marker_item_frames;
extern const std::array<std::uint8_t, 4> marker_item_refusal;
// 1 while the local markers are stepped, 0 during the remote records (and the
// player whose record is stepped).
extern std::uint8_t marker_pass_own;
extern std::uint8_t marker_pass_player;

// One animation step on frames with a simulation step or a wait beat.
void marker_advance_frame(FeedbackMarker& m);
using MarkerHandler = void (*)(FeedbackMarker& m);
extern const std::array<MarkerHandler, 30> marker_state_handlers;

struct Thing;
// A remote pointer's state and frame from the type of the thing picked up;
// other types leave it unchanged.
void marker_pointer_for_tool(FeedbackMarker& m, const Thing& t);

// Per game tick: the local markers, then the other players' records.
void marker_update_all();

// One marker record at its world position from its bank cell, clipped to the
// play view; team-coloured states in colour team.
void marker_draw_one(const FeedbackMarker& m, std::uint8_t team);
// Per frame, after the draw list: every used marker; the other players'
// hand records; the other players' pointers, darkened where they lie.
void marker_draw_all();
void marker_draw_remote_pointers();
void marker_draw_remote_cursors();
