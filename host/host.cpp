/*
 * Keeps the process-wide state of the host layer: the chosen backend, the log and the last signal.
 * The backend and the log file are looked up in the environment on first use and then kept, so a
 * later change of the variable has no effect. A signal is only noted by the handler and waits
 * until host_take_signal collects it.
 */
#include "host/host.h"

#include "host/host_sdl.h"

#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

bool backend_known = false;
HostBackend backend_value = HostBackend::sdl;

std::mutex log_mutex;
bool log_opened = false;
std::FILE* log_file = nullptr;

// Call with log_mutex held. The opened flag is set before the attempt, so a file that fails to
// open is not tried again and logging stays off.
std::FILE* log_stream() {
    if (!log_opened) {
        log_opened = true;
        const char* name = host_setting("LOG");
        if (name && *name) {
            if (std::strcmp(name, "-") == 0) {
                log_file = stderr;
            } else {
                log_file = std::fopen(name, "a");
            }
        }
    }
    return log_file;
}

// A handler can interrupt other code at almost any point, so it only stores the number, in a type
// that may be written from one.
volatile std::sig_atomic_t signal_received = 0;

extern "C" void on_signal(int sig) { signal_received = sig; }

}  // namespace

void host_start() {
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    // System calls interrupted by a signal resume where they can instead of failing with EINTR.
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    if (host_headless()) return;
    const char* why = nullptr;
    if (!host_sdl_video_start(&why)) {
        std::fprintf(stderr,
                     "pogglets: no display to open a window on (%s); set DISPLAY, or POGGLETS_HOST=headless to "
                     "run without a window\n",
                     why ? why : "no video device");
        host_log("host: no display: %s", why ? why : "");
        host_exit(1);
    }
}

int host_take_signal() {
    const int sig = signal_received;
    signal_received = 0;
    return sig;
}

HostBackend host_backend() {
    if (!backend_known) {
        backend_known = true;
        const char* v = host_setting("HOST");
        if (v && std::strcmp(v, "headless") == 0) {
            backend_value = HostBackend::headless;
        } else {
            backend_value = HostBackend::sdl;
            // An unset or empty value means sdl without a warning.
            if (v && *v && std::strcmp(v, "sdl") != 0)
                host_log("host: unknown POGGLETS_HOST=%s, using sdl", v);
        }
    }
    return backend_value;
}

bool host_headless() { return host_backend() == HostBackend::headless; }

void host_set_backend(HostBackend backend) {
    backend_known = true;
    backend_value = backend;
}

const char* host_setting(const char* name) {
    char var[96];
    std::snprintf(var, sizeof var, "POGGLETS_%s", name);
    return std::getenv(var);
}

void host_exit(int code) {
    {
        // The lock ends with this block, because std::exit runs static destructors and exit
        // handlers, and one that logs would otherwise block on the mutex.
        std::lock_guard<std::mutex> lock(log_mutex);
        if (log_file && log_file != stderr) std::fflush(log_file);
    }
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(code);
}

bool host_log_enabled() {
    std::lock_guard<std::mutex> lock(log_mutex);
    return log_stream() != nullptr;
}

void host_log(const char* fmt, ...) {
    std::lock_guard<std::mutex> lock(log_mutex);
    std::FILE* f = log_stream();
    if (!f) return;
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(f, fmt, ap);
    va_end(ap);
    std::fputc('\n', f);
    std::fflush(f);
}
