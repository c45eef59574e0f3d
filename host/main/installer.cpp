// The installer's process entry: the program takes no arguments; it runs in
// the folder of the medium it installs from.
#include "host/host.h"
#include "installer/setup.h"

int main() {
    host_start();
    const int result = WinMain();
    host_exit(result);
}
