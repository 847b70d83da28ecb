#include "DocumentBlockPool.h"

#include "WXNBlockPool.h"

namespace tavra {
namespace writer {

namespace {

// Never destroyed: documents may still give blocks back while the process
// ends.
WXNBlockPool& pool()
{
    static WXNBlockPool* kept = new WXNBlockPool(DocumentBlockPool::BLOCK_SIZE,
                                                 DocumentBlockPool::MAX_KEPT * DocumentBlockPool::BLOCK_SIZE);
    return *kept;
}

}  // namespace

char* DocumentBlockPool::take()
{
    return pool().take();
}

void DocumentBlockPool::give(char* block)
{
    pool().give(block);
}

std::size_t DocumentBlockPool::kept()
{
    return pool().waitingBytes() / BLOCK_SIZE;
}

}  // namespace writer
}  // namespace tavra
