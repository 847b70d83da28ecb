#include "IdleMemoryTrimmer.h"

#include <malloc.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

#include "CI_IdleTrimmer.h"
#include "WXNHTTPServerListener.h"

namespace {

// Long enough that a client's next request on a new connection usually
// comes first, short enough that an idle server soon looks idle.
const std::chrono::milliseconds SERVER_QUIET(3000);

std::unique_ptr<CI_IdleTrimmer>& serverTrimmer()
{
    static std::unique_ptr<CI_IdleTrimmer> trimmer;
    return trimmer;
}

}  // namespace

void IdleMemoryTrimmer::serverIdle()
{
    CI_IdleTrimmer* trimmer = serverTrimmer().get();
    if (trimmer != nullptr)
        trimmer->idle();
}

void IdleMemoryTrimmer::boundArenas()
{
    const char* given = getenv("MALLOC_ARENA_MAX");
    if (given != nullptr && *given != '\0')
        return;
    const long processors = sysconf(_SC_NPROCESSORS_ONLN);
    mallopt(M_ARENA_MAX, static_cast<int>(std::max(2L, 2 * std::min(processors, 64L))));
}

void IdleMemoryTrimmer::startForServer()
{
    serverTrimmer().reset(new CI_IdleTrimmer(
        SERVER_QUIET, [] { return WXNHTTPServerListener::getConnectionCount() > 0; },
        [] { malloc_trim(0); }));
    WXNHTTPServerListener::setIdleHandler(&IdleMemoryTrimmer::serverIdle);
}

void IdleMemoryTrimmer::stopForServer()
{
    WXNHTTPServerListener::setIdleHandler(nullptr);
    // Kept to the process's end: a worker may be in idle() right now.
    if (serverTrimmer())
        serverTrimmer()->stop();
}
