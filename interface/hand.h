// The hand.
#pragma once

void hand_cooldown_tick();
