// The single-player edition's process entry: the program takes no arguments and
// hands over to its WinMain.
#include "host/host.h"
#include "platform/win.h"

int main() {
    host_start();
    const int result = WinMain(1, 0, "", 1);
    host_exit(result);
}
