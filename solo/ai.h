// The computer opponent.
#pragma once

void ai_tick();
