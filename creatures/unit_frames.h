// The frame sequences of the unit states: lists of frame numbers of a team's
// creature sheet, stepped by a unit's animation step and ended by 0xFF.
//
// Sheet layout: a unit is drawn from source row facing x 320 + frame x 16, so
// while walking (facing 0..3, frames 0..7) it shows frames 20f..20f+7. Every
// other state shows its frames with facing 0; none of them uses a walking
// frame of another facing.
#pragma once

#include <array>
#include <cstdint>

constexpr std::uint8_t unit_frame_end = 0xFF;
constexpr int unit_sheet_frames = 220;  // 16 x 3520
constexpr int unit_seq_variants = 3;

// Named frames.
constexpr std::uint8_t unit_frame_hop = 8;
constexpr std::uint8_t unit_frame_idle_a = 38;  // also the score icon
constexpr std::uint8_t unit_frame_idle_b = 39;
constexpr std::uint8_t unit_frame_drown = 48;
constexpr std::uint8_t unit_frame_blast_air = 58;
constexpr std::uint8_t unit_frame_fly_a = 105;
constexpr std::uint8_t unit_frame_fly_b = 106;
constexpr std::uint8_t unit_frame_drop = 107;
constexpr std::uint8_t unit_frame_blasted = 129;
constexpr std::uint8_t unit_frame_punch_left_contact = 169;
constexpr std::uint8_t unit_frame_punch_right_contact = 175;
constexpr std::uint8_t unit_frame_wall = 198;
constexpr std::uint8_t unit_frame_ejected = 199;
constexpr std::uint8_t unit_frame_rest_a = 200;
constexpr std::uint8_t unit_frame_rest_b = 201;
constexpr std::uint8_t unit_frame_level = 205;
constexpr std::uint8_t unit_frame_blast_ground = 206;

// The sequence of a state in one of its variants (by side, or by health for
// the teleport); states with a single sequence have it in every variant.
// Never null: a state without animation has a sequence of its single frame.
const std::uint8_t* unit_frame_sequence(std::uint8_t state, int variant);
// Entries before the end mark.
int unit_frame_sequence_length(std::uint8_t state, int variant);
// The entry at step; a step outside the sequence reads as its end.
std::uint8_t unit_frame_at(std::uint8_t state, int variant, int step);
// The first entry (the end mark of an empty sequence).
inline std::uint8_t unit_frame_first(std::uint8_t state, int variant = 0) { return unit_frame_sequence(state, variant)[0]; }

// The variant a side selects: side 3 (left) the first, side 1 (right) the
// second, sides 0 and 2 the third.
inline int unit_side_variant(std::uint8_t side) { return side == 3 ? 0 : side == 1 ? 1 : 2; }

// Sequences that are not a state's own.
// Ground variant of the blasted state (24 entries, like the air one).
extern const std::array<std::uint8_t, 25> unit_frames_blasted_ground;
// Flying frames by direction of flight (states 28 and 50), four each.
extern const std::array<std::array<std::uint8_t, 4>, 4> unit_frames_flying;
// The standing frame of each side after getting up or recovering (shown with
// facing := side).
extern const std::array<std::uint8_t, 4> unit_frames_standing;

// Per-step movement tables of the animated states, indexed by the animation
// step at which the frame is shown (the entry of the sequence's own index).
// Sprung (11): vertical offset (the first also applied on entry) and the
// distance moved along the side.
constexpr std::array<std::int8_t, 16> unit_sprung_dy{-4, -4, -3, -3, -2, -1, 0, 0, 1, 2, 3, 3, 4, 4, 0, 0};
constexpr std::array<std::int8_t, 16> unit_sprung_dx{2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 0, 0};
// The step at which a sprung unit touches the feature under its foot.
constexpr int unit_sprung_touch_step = 14;
// Getting up (24), sides 0 and 2: x by step.
constexpr std::array<std::int8_t, 5> unit_getup_dx{1, 1, 1, 1, 0};
// Thrown out (26): x away from the door (side 3 leftwards, side 1
// rightwards) and y downwards (the altitude sinks by as much).
constexpr std::array<std::int8_t, 12> unit_thrown_dx{2, 2, 2, 2, 2, 2, 2, 2, 1, 1, 0, 0};
constexpr std::array<std::int8_t, 12> unit_thrown_dy{1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0};
// Leaving (27): the same for a unit walking out.
constexpr std::array<std::int8_t, 8> unit_leaving_dx{2, 2, 2, 2, 2, 2, 0, 0};
constexpr std::array<std::int8_t, 8> unit_leaving_dy{1, 1, 1, 1, 1, 1, 1, 1};
// Falling (31): y downwards by step.
constexpr std::array<std::int8_t, 10> unit_falling_dy{2, 3, 4, 5, 6, 7, 8, 8, 0, 0};
// Sidesteps (33 right, 34 left: negated): x by step.
constexpr std::array<std::int8_t, 8> unit_sidestep_dx{2, 2, 2, 2, 2, 2, 2, 2};
// Dust at a wall (25): the puff's frame by step, from 286.
constexpr std::array<std::int16_t, 36> unit_wall_puff_frames{
    286, 286, 287, 287, 288, 288, 289, 289, 286, 286, 287, 287, 288, 288, 289, 289, 286, 286,
    287, 287, 288, 288, 289, 289, 286, 286, 287, 287, 288, 288, 289, 289, 286, 286, 287, 287};
