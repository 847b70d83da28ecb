// LibrariesAhead: libraries loaded on a thread of their own, so that their
// mapping, relocation and initialisers run beside other work of the start;
// the later load of the same library, where it is used, finds it loaded.
// Nothing is logged here: a library that fails to load fails again where
// it is loaded for use, and is reported there.
//
// Thread-safety: start and finish are called from one thread, waitFor from
// any. The loader would hold a load for use behind the load ahead of the
// same library anyway; waitFor makes that order one the race checker sees.
#ifndef LIBRARIES_AHEAD_H
#define LIBRARIES_AHEAD_H

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <vector>

#include "CI_JoinableThread.h"
#include "WXNString.h"
#include "dv_si_module.h"

class LibrariesAhead {
public:
    LibrariesAhead() = default;
    // Finishes.
    ~LibrariesAhead();
    LibrariesAhead(const LibrariesAhead&) = delete;
    LibrariesAhead& operator=(const LibrariesAhead&) = delete;

    // Loads the libraries of these base names, in order, on a new thread;
    // without a thread nothing is loaded. Once only until finish.
    void start(const std::vector<WXNString>& bases);
    // Returns once the load ahead of this base name has ended, at once for
    // a name not loaded ahead.
    void waitFor(const WXNString& base);
    // Waits for the loads and drops their references: a library stays
    // loaded only where it was loaded again for use.
    void finish();

private:
    CI_JoinableThread _thread;
    std::mutex _lock;
    std::condition_variable _ended;
    // Under _lock: the names loaded ahead, how many loads have ended, and
    // the references they took.
    std::vector<WXNString> _bases;
    std::size_t _done = 0;
    std::vector<dv_lhandle_t> _handles;
};

#endif
