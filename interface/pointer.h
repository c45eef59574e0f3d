// The play-field pointer.
#pragma once

// Clears the pointer part of the local control row.
void pointer_reset();
