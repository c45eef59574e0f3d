#include "world/score.h"

std::uint8_t score_time_up = 0;
std::uint8_t score_end_frames = 0;
std::uint8_t score_briefing_pending = 0;
std::uint8_t score_block_countdown = 0;

// Not built yet: the challenge set-up and screens come with the challenge
// module.
void score_challenge_setup() {}
void game_challenge_screens() {}
