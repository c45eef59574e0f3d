// The per-tick research of the invention slots.
#pragma once

void invention_research_tick();
