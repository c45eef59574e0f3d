#include "interface/msg.h"

// Not built yet: the pass has nothing to run until its module lands.
void msg_tooltip_countdown() {}
