// The flight event of the single-player edition.
#pragma once

void solo_flight_step();
