// The meeting level of the free disc: two tribes' soldiers face each other
// on open ground in the first seconds, with raised ground, structure stones,
// a cliff edge and a pond on their ways.
#pragma once

#include "tools/pogdata/disc_level.h"

DiscLevel disc_meeting_level(int number);
