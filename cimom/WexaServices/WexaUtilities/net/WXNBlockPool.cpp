#include "WXNBlockPool.h"

WXNBlockPool::WXNBlockPool(size_t blockSize, size_t maxBytes)
    : _blockSize(blockSize), _maxBlocks(blockSize == 0 ? 0 : maxBytes / blockSize)
{
    _waiting.reserve(_maxBlocks);
}

WXNBlockPool::~WXNBlockPool()
{
    for (char* block : _waiting)
        delete[] block;
}

char* WXNBlockPool::take()
{
    {
        std::lock_guard<std::mutex> guard(_lock);
        if (!_waiting.empty()) {
            char* block = _waiting.back();
            _waiting.pop_back();
            return block;
        }
    }
    return new char[_blockSize];
}

void WXNBlockPool::give(char* block)
{
    if (block == nullptr)
        return;
    {
        std::lock_guard<std::mutex> guard(_lock);
        if (_waiting.size() < _maxBlocks) {
            _waiting.push_back(block);
            return;
        }
    }
    delete[] block;
}

size_t WXNBlockPool::waitingBytes() const
{
    std::lock_guard<std::mutex> guard(_lock);
    return _waiting.size() * _blockSize;
}
