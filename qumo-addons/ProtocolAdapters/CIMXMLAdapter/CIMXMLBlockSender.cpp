#include "CIMXMLBlockSender.h"

#include <sys/mman.h>

#include <new>

#include "WXNNetException.h"
#include "WXNThread.h"

namespace cimxmlpa {

namespace {

// Blocks this large are mapped; smaller ones come from the heap.
const size_t MAPPED_BLOCK = 131072;

}  // namespace

class CIMXMLBlockSender::Thread : public WXNThread {
public:
    explicit Thread(CIMXMLBlockSender& owner) : WXNThread("CIMXMLBlockSender", false), _owner(owner)
    {
    }
    void execute() override { _owner.run(); }

private:
    CIMXMLBlockSender& _owner;
};

void CIMXMLBlockSender::BlockRelease::operator()(char* block) const
{
    if (mapped != 0)
        munmap(block, mapped);
    else
        delete[] block;
}

CIMXMLBlockSender::Block CIMXMLBlockSender::newBlock(size_t size)
{
    if (size < MAPPED_BLOCK)
        return Block(new char[size]);
    // Populated at once: one fault per block instead of one per page.
    void* mapped =
        mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    BlockRelease release;
    release.mapped = size;
    return Block(static_cast<char*>(mapped), release);
}

CIMXMLBlockSender::CIMXMLBlockSender(std::streambuf& target, Block writerBlock,
                                     size_t writerBlockSize, size_t blockSize, size_t blocks)
    : _target(target), _writerSlot(0), _first(0), _queued(0), _stop(false)
{
    if (blocks < 2)
        blocks = 2;
    _slots.reserve(blocks);
    _slots.push_back(std::move(writerBlock));
    _sizes.push_back(writerBlockSize);
    while (_slots.size() < blocks) {
        _slots.push_back(newBlock(blockSize));
        _sizes.push_back(blockSize);
    }
    _lengths.assign(blocks, 0);
    std::unique_ptr<Thread> thread(new Thread(*this));
    // Without a thread every block is sent by submit() itself.
    if (thread->start() == 0)
        _thread = std::move(thread);
}

CIMXMLBlockSender::~CIMXMLBlockSender()
{
    if (!_thread)
        return;
    {
        std::lock_guard<std::mutex> guard(_lock);
        _stop = true;
    }
    _work.notify_one();
    _thread->wait(-1);
}

void CIMXMLBlockSender::enlargeBlock(size_t size)
{
    if (size <= _sizes[_writerSlot])
        return;
    _slots[_writerSlot] = newBlock(size);
    _sizes[_writerSlot] = size;
}

void CIMXMLBlockSender::send(size_t slot)
{
    const std::streamsize length = static_cast<std::streamsize>(_lengths[slot]);
    if (_target.sputn(_slots[slot].get(), length) != length)
        throw WXNNetException("CIMXMLStream: the connection did not take the whole reply", 0);
}

void CIMXMLBlockSender::rethrowFailure()
{
    if (_failure)
        std::rethrow_exception(_failure);
}

void CIMXMLBlockSender::submit(size_t length)
{
    if (!_thread) {
        _lengths[_writerSlot] = length;
        send(_writerSlot);
        return;
    }
    std::unique_lock<std::mutex> lock(_lock);
    rethrowFailure();
    _lengths[_writerSlot] = length;
    ++_queued;
    _work.notify_one();
    // The next slot in ring order is free unless every slot is queued.
    _room.wait(lock, [this] { return _queued < _slots.size() || _failure; });
    rethrowFailure();
    _writerSlot = (_first + _queued) % _slots.size();
}

void CIMXMLBlockSender::drain()
{
    if (!_thread)
        return;
    std::unique_lock<std::mutex> lock(_lock);
    _room.wait(lock, [this] { return _queued == 0 || _failure; });
    rethrowFailure();
}

void CIMXMLBlockSender::run()
{
    std::unique_lock<std::mutex> lock(_lock);
    for (;;) {
        _work.wait(lock, [this] { return _queued != 0 || _stop; });
        if (_queued == 0)
            return;
        // What is queued now goes out in one pass, the lock released.
        const size_t first = _first;
        const size_t count = _queued;
        lock.unlock();
        std::exception_ptr failure;
        try {
            for (size_t i = 0; i < count; ++i)
                send((first + i) % _slots.size());
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        if (failure) {
            // What is still queued is dropped; the writer's slot stays its own.
            _failure = failure;
            _first = (_first + _queued) % _slots.size();
            _queued = 0;
            _room.notify_one();
            return;
        }
        _first = (first + count) % _slots.size();
        _queued -= count;
        _room.notify_one();
    }
}

}  // namespace cimxmlpa
