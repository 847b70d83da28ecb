// Gives the memory that a load left in the allocator's free lists back to
// the system once the server is idle: a thread that, each time the last
// connection has ended and none has come for a quiet period, trims the
// heap once. Started once by the server; stop() ends the thread.
// Thread-safe: idle() may be called from any worker.
#ifndef QUMO_IDLE_MEMORY_TRIMMER_H
#define QUMO_IDLE_MEMORY_TRIMMER_H

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class IdleMemoryTrimmer {
public:
    // busy tells whether connections are open now; trim gives the memory
    // back. Both run on the trimmer's thread.
    IdleMemoryTrimmer(std::chrono::milliseconds quiet, std::function<bool()> busy,
                      std::function<void()> trim);
    ~IdleMemoryTrimmer();
    IdleMemoryTrimmer(const IdleMemoryTrimmer&) = delete;
    IdleMemoryTrimmer& operator=(const IdleMemoryTrimmer&) = delete;

    // The last connection has ended.
    void idle();
    void stop();
    // How many times the heap was trimmed.
    unsigned trims() const;

    // Bounds the allocator's arenas (unless MALLOC_ARENA_MAX says otherwise)
    // before the server's threads start: with a thread per connection the
    // default allows eight arenas a processor, each keeping its own peak.
    static void boundArenas();
    // The process's trimmer, over the HTTP listeners' connection count.
    static void startForServer();
    static void stopForServer();
    // Work other than a connection's is done: the process's trimmer (if
    // any) trims once the server is quiet.
    static void serverIdle();

private:
    void run();

    const std::chrono::milliseconds _quiet;
    const std::function<bool()> _busy;
    const std::function<void()> _trim;
    mutable std::mutex _lock;
    std::condition_variable _wake;
    bool _idle = false;
    bool _stop = false;
    unsigned _trims = 0;
    std::thread _thread;
};

#endif
