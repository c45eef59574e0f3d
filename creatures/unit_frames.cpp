/*
 * Turns a state, a variant and an animation step into a frame number of the creature sheet. Each
 * sequence is a constant byte list closed by an end mark, and one table indexed by state holds
 * three list pointers per state. The lookup functions put an out-of-range state or variant back to
 * 0 before they index that table. The step lookup first compares the step with a length counted
 * from the same table, so it does not read past a list. The arrays at the end stand outside the
 * table, and their users index them directly.
 */
#include "creatures/unit_frames.h"

namespace {

// The mark, 0xFF, cannot clash with a frame, since the sheet's 220 frames end at 219.
constexpr std::uint8_t E = unit_frame_end;

// One state's sequences; a state with fewer variants repeats its first.
struct StateFrames {
    // All three pointers must be set and lead to a list with an end mark, because the length count
    // walks every one of them.
    const std::uint8_t* v[unit_seq_variants];
};

constexpr std::uint8_t seq_walk[] = {0, E};
// Has 24 entries before the mark, as many as the ground list, and the two share their last twelve.
constexpr std::uint8_t seq_blasted_air[] = {58, 59, 68, 69, 70, 71, 58, 59, 68, 69, 70, 71,
                                            72, 73, 74, 75, 76, 77, 78, 75, 76, 77, 78, 79, E};
constexpr std::uint8_t seq_drowning[] = {48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 50, 51, 52, 53, 54, 55, 56, 57, E};
constexpr std::uint8_t seq_held[] = {210, E};
constexpr std::uint8_t seq_feature13[] = {33, 34, 32, 35, 34, 35, 33, 35, E};
constexpr std::uint8_t seq_area_trap[] = {112, 113, 114, 115, 116, 117, 118, 119, E};
constexpr std::uint8_t seq_shot[] = {96, 97, 98, 99, 100, 101, 102, 103, 104, E};
constexpr std::uint8_t seq_stranded[] = {186, 187, 188, 189, 190, 191, 188, 189, E};
// Sixteen entries, one for each entry of unit_sprung_dy and unit_sprung_dx. Those tables are
// indexed by the same step, so a longer list here needs longer tables there.
constexpr std::uint8_t seq_sprung[] = {8, 9, 9, 10, 10, 11, 11, 11, 10, 10, 9, 9, 8, 8, 8, 8, E};
constexpr std::uint8_t seq_flung[] = {105, 106, E};
constexpr std::uint8_t seq_feature4[] = {120, 121, 122, 123, 124, 125, 126, 127, 128, E};
// The contact frame 169 comes at step 3, and 175 has the same place in the right-hand list, so
// both punches connect after equally many steps.
constexpr std::uint8_t seq_punch_left[] = {166, 167, 168, 169, 170, 171, E};
constexpr std::uint8_t seq_punch_right[] = {172, 173, 174, 175, 176, 177, E};
constexpr std::uint8_t seq_punched_left[] = {28, 28, 29, 29, 16, E};
constexpr std::uint8_t seq_punched_right[] = {30, 30, 31, 31, 16, E};
// Both sinking lists have six entries: the other one skips 108 and holds 111 a step longer, which
// keeps the durations equal.
constexpr std::uint8_t seq_sink_front[] = {107, 108, 109, 110, 111, 111, E};
constexpr std::uint8_t seq_sink_other[] = {107, 109, 110, 111, 111, 111, E};
// After the drop frame the run 48 to 57 plays twice, and 57 is then held for two more steps, 23
// entries in all.
constexpr std::uint8_t seq_drown_fall[] = {107, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 48,
                                           49, 50, 51, 52, 53, 54, 55, 56, 57, 57, 57, E};
constexpr std::uint8_t seq_lying[] = {16, E};
constexpr std::uint8_t seq_up_left[] = {17, 13, 14, 15, E};
constexpr std::uint8_t seq_up_right[] = {18, 13, 14, 15, E};
// Five entries to match unit_getup_dx, which serves sides 0 and 2; the left and right lists have
// four.
constexpr std::uint8_t seq_up_front[] = {16, 12, 13, 14, 15, E};
// One frame held for 36 steps, so that each step has its entry in unit_wall_puff_frames.
constexpr std::uint8_t seq_wall[] = {198, 198, 198, 198, 198, 198, 198, 198, 198, 198, 198, 198,
                                     198, 198, 198, 198, 198, 198, 198, 198, 198, 198, 198, 198,
                                     198, 198, 198, 198, 198, 198, 198, 198, 198, 198, 198, 198, E};
// Twelve entries, paired by step with unit_thrown_dx and unit_thrown_dy. Over the whole list the
// tables add up to 18 in x and 8 in y.
constexpr std::uint8_t seq_thrown_left[] = {136, 137, 136, 137, 136, 137, 136, 137, 16, 16, 16, 16, E};
constexpr std::uint8_t seq_thrown_right[] = {138, 139, 138, 139, 138, 139, 138, 139, 16, 16, 16, 16, E};
constexpr std::uint8_t seq_thrown_front[] = {140, 141, 140, 141, 140, 141, 140, 141, 16, 16, 16, 16, E};
// Eight entries, paired by step with the unit_leaving tables, which add up to 12 in x and 8 in y.
constexpr std::uint8_t seq_leave_left[] = {136, 137, 136, 137, 136, 137, 192, 193, E};
constexpr std::uint8_t seq_leave_right[] = {138, 139, 138, 139, 138, 139, 194, 195, E};
constexpr std::uint8_t seq_leave_front[] = {140, 141, 140, 141, 140, 141, 196, 197, E};
constexpr std::uint8_t seq_flying[] = {150, E};
constexpr std::uint8_t seq_in_hand[] = {210, 211, 212, 213, E};
constexpr std::uint8_t seq_ejected[] = {140, 141, 140, 141, 140, 141, 140, 141, 140, 141,
                                        140, 141, 140, 141, 140, 141, 16, 16, 16, E};
// Ten entries for the ten of unit_falling_dy; the last two repeat 87 while the table gives no more
// movement, after a total drop of 43.
constexpr std::uint8_t seq_falling[] = {80, 81, 82, 83, 84, 85, 86, 87, 87, 87, E};
constexpr std::uint8_t seq_sidestep[] = {36, 37, 36, 37, 36, 37, E};
constexpr std::uint8_t seq_sidestep_far[] = {36, 37, 36, 37, 36, 37, 36, 37, E};
constexpr std::uint8_t seq_teleport[] = {88, 89, 90, 91, 92, 93, 94, 95, 95, 94, 93, 92, 91, 90, 89, 88, E};
// As long as the unhurt list, 16 entries, but it ends on the lying frame 16 instead of running the
// frames backwards.
constexpr std::uint8_t seq_teleport_hurt[] = {88, 89, 90, 91, 92, 93, 94, 95, 95, 95, 16, 16, 16, 16, 16, 16, E};
constexpr std::uint8_t seq_blown_up[] = {204, E};
constexpr std::uint8_t seq_carried[] = {214, E};
constexpr std::uint8_t seq_struck[] = {178, 179, 180, 181, 182, 183, 184, 185, E};
constexpr std::uint8_t seq_hit[] = {130, 131, 132, 133, 134, 135, E};
constexpr std::uint8_t seq_hop[] = {8, E};
constexpr std::uint8_t seq_absorbed[] = {202, E};
constexpr std::uint8_t seq_healed[] = {142, 143, 144, 145, 146, 147, 148, 149, E};
constexpr std::uint8_t seq_killed[] = {203, E};
constexpr std::uint8_t seq_levelling[] = {205, 205, 12, 205, 205, 12, 205, 205, 12, 15, E};
constexpr std::uint8_t seq_resting[] = {200, 200, 200, 200, 201, 201, 201, 201, E};
constexpr std::uint8_t seq_recover_left[] = {192, 193, 192, 193, E};
constexpr std::uint8_t seq_recover_right[] = {194, 195, 194, 195, E};
constexpr std::uint8_t seq_recover_front[] = {196, 197, 196, 197, E};
constexpr std::uint8_t seq_launched[] = {199, E};
constexpr std::uint8_t seq_landing[] = {196, 197, 196, 197, 196, E};

// Fills all three places with the same list, so a caller may pass any variant for a state that has
// only one sequence.
constexpr StateFrames one(const std::uint8_t* s) { return {{s, s, s}}; }
// The argument order must agree with unit_side_variant: side 3 gives 0, side 1 gives 1, and sides
// 0 and 2 give 2.
constexpr StateFrames sides(const std::uint8_t* left, const std::uint8_t* right, const std::uint8_t* front) {
    return {{left, right, front}};
}

// A row's position is its state number, so rows can't be moved or left out; a missing last row
// would leave null pointers for the length count to follow. Rows 19 to 21 and 35 don't use the
// left, right, front order: unit_side_variant turns side 0 into variant 2, which in row 19 is not
// the list marked for side 0.
constexpr StateFrames state_frames[51] = {
    one(seq_walk),                                                   // 0 breeder
    one(seq_walk),                                                   // 1 builder
    one(seq_walk),                                                   // 2 soldier
    one(seq_walk),                                                   // 3 scientist
    one(seq_blasted_air),                                            // 4 blasted
    one(seq_drowning),                                               // 5 drowning
    one(seq_held),                                                   // 6 held (network hand)
    one(seq_feature13),                                              // 7
    one(seq_area_trap),                                              // 8
    one(seq_shot),                                                   // 9
    one(seq_stranded),                                               // 10
    one(seq_sprung),                                                 // 11
    one(seq_flung),                                                  // 12
    one(seq_flung),                                                  // 13
    one(seq_feature4),                                               // 14
    one(seq_punch_left),                                             // 15
    one(seq_punch_right),                                            // 16
    one(seq_punched_left),                                           // 17
    one(seq_punched_right),                                          // 18
    {{seq_sink_front, seq_sink_other, seq_sink_other}},              // 19: side 0, side 2
    {{seq_sink_front, seq_sink_other, seq_sink_other}},              // 20
    {{seq_sink_front, seq_sink_other, seq_sink_other}},              // 21
    one(seq_drown_fall),                                             // 22
    one(seq_lying),                                                  // 23 knocked down
    sides(seq_up_left, seq_up_right, seq_up_front),                  // 24 getting up
    one(seq_wall),                                                   // 25 at a wall
    sides(seq_thrown_left, seq_thrown_right, seq_thrown_front),      // 26 thrown out
    sides(seq_leave_left, seq_leave_right, seq_leave_front),         // 27 leaving
    one(seq_flying),                                                 // 28 ordered move
    one(seq_in_hand),                                                // 29 held, following the pointer
    one(seq_ejected),                                                // 30
    one(seq_falling),                                                // 31
    one(seq_sidestep),                                               // 32
    one(seq_sidestep_far),                                           // 33
    one(seq_sidestep_far),                                           // 34
    {{seq_teleport, seq_teleport_hurt, seq_teleport_hurt}},          // 35: health >= 0, < 0
    one(seq_blown_up),                                               // 36
    one(seq_carried),                                                // 37
    one(seq_struck),                                                 // 38
    one(seq_hit),                                                    // 39
    one(seq_hop),                                                    // 40 hopping
    one(seq_absorbed),                                               // 41
    one(seq_healed),                                                 // 42
    one(seq_killed),                                                 // 43
    one(seq_flung),                                                  // 44
    one(seq_levelling),                                              // 45
    one(seq_resting),                                                // 46
    sides(seq_recover_left, seq_recover_right, seq_recover_front),   // 47 recovering
    one(seq_launched),                                               // 48
    one(seq_landing),                                                // 49
    one(seq_flying),                                                 // 50 carrying an invention
};

}  // namespace

// The list returned has static storage, so the pointer stays valid and is not to be freed. State
// 60 with variant 1, for example, gives the walking list.
const std::uint8_t* unit_frame_sequence(std::uint8_t state, int variant) {
    // The state is unsigned, so only the upper bound needs a test.
    if (state >= 51) state = 0;
    if (variant < 0 || variant >= unit_seq_variants) variant = 0;
    return state_frames[state].v[variant];
}

// The first call measures the whole table and keeps the result in a static; later calls only index
// it.
int unit_frame_sequence_length(std::uint8_t state, int variant) {
    // Counted once: every unit's step asks.
    static const auto lengths = [] {
        // The 51 here must stay equal to the number of rows in state_frames, which is read with
        // the same index.
        std::array<std::array<int, unit_seq_variants>, 51> n{};
        for (std::size_t st = 0; st < n.size(); ++st)
            for (std::size_t v = 0; v < n[st].size(); ++v) {
                const std::uint8_t* seq = state_frames[st].v[v];
                int k = 0;
                while (seq[k] != unit_frame_end) ++k;
                // k stopped at the mark's index, which is the number of entries before it: 105,
                // 106, mark gives 2.
                n[st][v] = k;
            }
        return n;
    }();
    // These two corrections must match those in unit_frame_sequence, or unit_frame_at would check
    // a step against the length of a different list.
    if (state >= 51) state = 0;
    if (variant < 0 || variant >= unit_seq_variants) variant = 0;
    return lengths[state][static_cast<std::size_t>(variant)];
}

std::uint8_t unit_frame_at(std::uint8_t state, int variant, int step) {
    // The test comes before the read, so a step far beyond the end touches no memory of the list.
    // State 12 has length 2: steps 0 and 1 give 105 and 106, and step 2 gives the end mark.
    if (step < 0 || step >= unit_frame_sequence_length(state, variant)) return unit_frame_end;
    return unit_frame_sequence(state, variant)[step];
}

// No state number leads to this list, so unit_frame_at does not guard it; whoever steps through it
// must stop at the mark in its last entry.
const std::array<std::uint8_t, 25> unit_frames_blasted_ground{206, 207, 208, 209, 206, 207, 208, 209, 206,
                                                              207, 208, 209, 72,  73,  74,  75,  76,  77,
                                                              78,  75,  76,  77,  78,  79,  E};
// Rows go up, right, down, left, like the flight tables, and a frame is 150 + 4 x direction +
// index: direction 2, index 3 gives 161. The rows have no end mark, so the index must be kept
// within 0 to 3.
const std::array<std::array<std::uint8_t, 4>, 4> unit_frames_flying{{
    {150, 151, 152, 153},
    {154, 155, 156, 157},
    {158, 159, 160, 161},
    {162, 163, 164, 165},
}};
// All are 0 because the facing selects the picture: with facing 2 the source row is 2 x 320 = 640,
// which is sheet frame 40.
const std::array<std::uint8_t, 4> unit_frames_standing{0, 0, 0, 0};
