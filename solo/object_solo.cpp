// The single-player edition's forms of the own object's controls, in place of
// the network edition's commands.
#include "things/object_control.h"

// Not built yet: the single-player edition drops its bombs and leaves its
// objects at once; these forms come with its interface.
void object_control_owned() {}
void object_leave() {}
