// The host layer: the one place that talks to the operating system, SDL2,
// sockets and sound and music libraries. The game code calls it wherever it
// needs something of the platform.
//
// Two backends, chosen at run time by POGGLETS_HOST: "sdl" (a real window,
// sound and input; the default) and "headless" (no window, a virtual clock,
// scripted input and answers; used by tests and CI).
#pragma once

#include <cstdint>
#include <string>

enum class HostBackend { sdl, headless };

// The backend in use. Read from POGGLETS_HOST on first use; an unknown value
// falls back to sdl with a warning in the log.
HostBackend host_backend();
bool host_headless();
// Forces the backend (tests only; before anything else of the host is used).
void host_set_backend(HostBackend backend);

// Called first by each program's process entry. Makes SIGINT and SIGTERM
// end the program through its normal shutdown (see host_take_signal); on the
// sdl backend, without a display to open a window on, says so in one line on
// standard error and ends the program with exit code 1.
void host_start();
// The signal (SIGINT or SIGTERM) received since the last call, or 0. The
// message pump takes it and closes the program's windows, which runs the
// shutdown.
int host_take_signal();

// A host setting: the environment variable POGGLETS_<name>, or null.
const char* host_setting(const char* name);

// Ends the process with the given exit code after flushing the host's log and
// output streams.
[[noreturn]] void host_exit(int code);

// The host log: lines appended to the file named by POGGLETS_LOG ("-" means
// standard error). Without the setting nothing is written. printf-style.
void host_log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
bool host_log_enabled();
