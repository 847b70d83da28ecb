// The server's idle trimmer: trims the heap once the last connection has
// ended and none has come for a quiet period (the generic trimmer over the
// HTTP listeners' connection count), and bounds the allocator's arenas.
#ifndef QUMO_IDLE_MEMORY_TRIMMER_H
#define QUMO_IDLE_MEMORY_TRIMMER_H

class IdleMemoryTrimmer {
public:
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
};

#endif
