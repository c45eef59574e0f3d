// The advisor: the animated figure that speaks the texts posted to a player.
#pragma once

#include <cstdint>

// Per player.
extern std::int16_t msg_timer[4];       // ticks left for the posted text; 200 when posted
extern std::int16_t msg_text[4];        // the posted text id
extern std::uint8_t advisor_state[4];   // 0 hidden, 1 arriving, 2..10 on show, 11 leaving
extern std::uint8_t advisor_gesture[4]; // state to play for the posted text
extern std::uint8_t advisor_step[4];    // step within the state's animation
extern std::uint8_t msg_enabled[4];     // 1 while the player's texts go to the advisor
extern std::int16_t advisor_said[4];    // the text the advisor is speaking
extern std::int16_t advisor_idle[4];    // ticks without a message
// The text in the local advisor's bubble, 0 for no bubble.
extern std::int16_t advisor_bubble;
// Frames on which the advisor's area is still to be redrawn.
extern std::uint8_t advisor_erase_frames;

// 1 when the local advisor is neither hidden nor leaving.
int advisor_shown();
// Sends a present advisor away, or calls a hidden one; nothing while it is
// arriving or leaving.
void advisor_toggle();

// Every frame (local player; never in the finale or a timed challenge, nothing
// while hidden): the figure at the corner of the play area beside the docked
// panel, with its face and prop, and the bubble of the text it speaks.
void advisor_draw();
// Every frame while the play view is inset: clears the advisor's corner on
// the black border, for two frames after the figure has gone.
void advisor_erase();
// The advisor's top-left corner on the screen for the local player's panel.
struct AdvisorCorner {
    int x, y;
};
AdvisorCorner advisor_corner();
