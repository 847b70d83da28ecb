// WXNBlockPool: memory blocks of one fixed size, kept for reuse. A block
// given back waits in the pool for the next taker, so that bodies built
// over and over in blocks write into memory that is already mapped and
// faulted in instead of fresh pages each time. At most maxBytes of blocks
// wait; a block given back to a full pool is freed.
//
// Ownership: take() hands the caller a block it owns until give() returns
// it; the pool frees what waits when it is destroyed. Safe across threads.
#ifndef WXN_BLOCK_POOL_H
#define WXN_BLOCK_POOL_H

#include <cstddef>
#include <mutex>
#include <vector>

class WXNBlockPool {
public:
    WXNBlockPool(size_t blockSize, size_t maxBytes);
    ~WXNBlockPool();

    size_t blockSize() const { return _blockSize; }
    // A block of blockSize() bytes, one that waited when there is one;
    // throws std::bad_alloc.
    char* take();
    // Back to the pool, or freed when the pool holds maxBytes already.
    void give(char* block);
    // Bytes of the blocks waiting now.
    size_t waitingBytes() const;

private:
    WXNBlockPool(const WXNBlockPool&) = delete;
    WXNBlockPool& operator=(const WXNBlockPool&) = delete;

    const size_t _blockSize;
    const size_t _maxBlocks;
    mutable std::mutex _lock;
    // Most recently given last: its pages are the likeliest still cached.
    std::vector<char*> _waiting;
};

#endif
