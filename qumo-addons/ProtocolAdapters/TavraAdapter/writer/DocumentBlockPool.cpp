#include "DocumentBlockPool.h"

#include <mutex>
#include <vector>

namespace tavra {
namespace writer {

namespace {

std::mutex& poolLock()
{
    static std::mutex lock;
    return lock;
}

// Never destroyed: documents may still give blocks back while the process
// ends.
std::vector<char*>& blocks()
{
    static std::vector<char*>* kept = new std::vector<char*>();
    return *kept;
}

}  // namespace

char* DocumentBlockPool::take()
{
    {
        std::lock_guard<std::mutex> guard(poolLock());
        std::vector<char*>& pool = blocks();
        if (!pool.empty()) {
            char* block = pool.back();
            pool.pop_back();
            return block;
        }
    }
    return new char[BLOCK_SIZE];
}

void DocumentBlockPool::give(char* block)
{
    if (block == nullptr)
        return;
    {
        std::lock_guard<std::mutex> guard(poolLock());
        std::vector<char*>& pool = blocks();
        if (pool.size() < MAX_KEPT) {
            pool.push_back(block);
            return;
        }
    }
    delete[] block;
}

std::size_t DocumentBlockPool::kept()
{
    std::lock_guard<std::mutex> guard(poolLock());
    return blocks().size();
}

}  // namespace writer
}  // namespace tavra
