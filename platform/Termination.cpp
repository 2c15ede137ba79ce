#include "platform/Termination.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <dlfcn.h>
#include <ibase.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {
int g_pipe[2] = {-1, -1};
volatile std::sig_atomic_t g_requested = 0;
std::function<void()> g_handler;

void onSignal(int)
{
    const int saved = errno;
    g_requested = 1;
    const char c = 1;
    // Only async-signal-safe calls here; the event loop does the rest.
    [[maybe_unused]] const auto n = ::write(g_pipe[0], &c, 1);
    errno = saved;
}

// The client library the database driver loads; opened by its name, so
// that the driver finds this same copy. Null when there is none.
void* clientLibrary()
{
    static void* lib = ::dlopen("libfbclient.so.2", RTLD_NOW | RTLD_LOCAL);
    return lib;
}

// Asked by the client library before it shuts the engine down. A shutdown
// for a signal is refused: the program ends its work itself, and the engine
// goes at its end, from its main thread.
int refuseShutdownOnSignal(const int reason, const int, void*)
{
    return reason == fb_shutrsn_signal ? 1 : 0;
}

void keepEngineOnSignals()
{
    void* lib = clientLibrary();
    if (!lib)
        return;
    auto add = reinterpret_cast<decltype(&fb_shutdown_callback)>(::dlsym(lib, "fb_shutdown_callback"));
    if (!add)
        return;
    ISC_STATUS_ARRAY status = {};
    add(status, refuseShutdownOnSignal, fb_shut_confirmation, nullptr);
}
} // namespace

bool TerminationRequested()
{
    return g_requested != 0;
}

void CatchTerminationSignals()
{
    if (g_pipe[0] != -1)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_pipe) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        return;
    }
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &sa, nullptr);
}

void QuitOnTerminationSignals()
{
    CatchTerminationSignals();
    keepEngineOnSignals();
    static QSocketNotifier* notifier = nullptr;
    if (g_pipe[1] == -1 || notifier)
        return;
    notifier = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char c[16];
        while (::read(g_pipe[1], c, sizeof c) > 0) {
        }
        if (g_handler)
            g_handler();
        else
            QCoreApplication::exit(kTerminatedStatus);
    });
    QObject::connect(notifier, &QObject::destroyed, [] { notifier = nullptr; });
}

void SetTerminationHandler(std::function<void()> handler)
{
    g_handler = std::move(handler);
}

void ClearTerminationRequestForTesting()
{
    g_requested = 0;
    char c[16];
    while (g_pipe[1] != -1 && ::read(g_pipe[1], c, sizeof c) > 0) {
    }
}

void ShutDownDatabaseEngine()
{
    void* lib = clientLibrary();
    if (!lib)
        return;
    if (auto shutdown = reinterpret_cast<decltype(&fb_shutdown)>(::dlsym(lib, "fb_shutdown")))
        // A reason of the program's own: positive, unlike the engine's.
        shutdown(5000, 1);
}

} // namespace platform
