#include "CIMXMLBlockSender.h"

#include <sys/mman.h>

#include <cstddef>
#include <mutex>
#include <new>
#include <vector>

#include "WXNNetException.h"
#include "WXNThread.h"

namespace cimxmlpa {

namespace {

// Blocks this large are mapped; smaller ones come from the heap.
const size_t MAPPED_BLOCK = 131072;

// Released mapped blocks, most recent last (its pages are the likeliest
// still cached), at most CIMXMLBlockSender::POOLED_BYTES of them.
struct BlockPool {
    struct Entry {
        char* block;
        size_t size;
    };
    std::mutex lock;
    std::vector<Entry> waiting;
    size_t bytes = 0;

    char* take(size_t size)
    {
        std::lock_guard<std::mutex> guard(lock);
        for (size_t i = waiting.size(); i-- > 0;) {
            if (waiting[i].size == size) {
                char* block = waiting[i].block;
                waiting.erase(waiting.begin() + static_cast<std::ptrdiff_t>(i));
                bytes -= size;
                return block;
            }
        }
        return nullptr;
    }
    // The oldest blocks make room, so that a size seldom asked for does not
    // hold the pool for good.
    void keep(char* block, size_t size)
    {
        if (size > CIMXMLBlockSender::POOLED_BYTES) {
            munmap(block, size);
            return;
        }
        std::vector<Entry> evicted;
        {
            std::lock_guard<std::mutex> guard(lock);
            size_t oldest = 0;
            while (bytes + size > CIMXMLBlockSender::POOLED_BYTES) {
                evicted.push_back(waiting[oldest]);
                bytes -= waiting[oldest].size;
                ++oldest;
            }
            waiting.erase(waiting.begin(), waiting.begin() + static_cast<std::ptrdiff_t>(oldest));
            waiting.push_back(Entry{block, size});
            bytes += size;
        }
        for (const Entry& entry : evicted)
            munmap(entry.block, entry.size);
    }
};

// Never destroyed: blocks may be released by threads still running at exit.
BlockPool& blockPool()
{
    static BlockPool* pool = new BlockPool;
    return *pool;
}

}  // namespace

// A sending thread. Between replies it waits in a small process-wide pool;
// a reply takes one (starting one only when none waits) and gives it back
// once its sender is done, so that a reply costs neither a thread start
// nor a join.
class CIMXMLBlockSender::Thread : public WXNThread {
public:
    Thread() : WXNThread("CIMXMLBlockSender", false), _job(nullptr), _quit(false) {}
    ~Thread() override
    {
        {
            std::lock_guard<std::mutex> guard(_lock);
            _quit = true;
        }
        _wake.notify_one();
        wait(-1);
    }

    // A waiting thread, or a new one; null when none can be started (the
    // writer sends then).
    static Thread* take()
    {
        Pool& pool = threadPool();
        {
            std::lock_guard<std::mutex> guard(pool.lock);
            if (!pool.idle.empty()) {
                Thread* thread = pool.idle.back();
                pool.idle.pop_back();
                return thread;
            }
        }
        std::unique_ptr<Thread> thread(new Thread);
        if (thread->start() != 0)
            return nullptr;
        return thread.release();
    }
    // Back to the pool, or ended when the pool is full.
    static void giveBack(Thread* thread)
    {
        Pool& pool = threadPool();
        {
            std::lock_guard<std::mutex> guard(pool.lock);
            if (pool.idle.size() < IDLE_THREADS) {
                pool.idle.push_back(thread);
                return;
            }
        }
        delete thread;
    }

    // The thread runs sender.run() until that returns.
    void serve(CIMXMLBlockSender& sender)
    {
        {
            std::lock_guard<std::mutex> guard(_lock);
            _job = &sender;
        }
        _wake.notify_one();
    }
    // Returns once the thread is done with the sender it serves.
    void release()
    {
        std::unique_lock<std::mutex> lock(_lock);
        _done.wait(lock, [this] { return _job == nullptr; });
    }

    void execute() override
    {
        std::unique_lock<std::mutex> lock(_lock);
        for (;;) {
            _wake.wait(lock, [this] { return _job != nullptr || _quit; });
            if (_job == nullptr)
                return;
            CIMXMLBlockSender* job = _job;
            lock.unlock();
            job->run();
            lock.lock();
            _job = nullptr;
            lock.unlock();
            _done.notify_one();
            lock.lock();
        }
    }

private:
    // At most this many threads wait for a reply.
    static const size_t IDLE_THREADS = 16;
    struct Pool {
        std::mutex lock;
        std::vector<Thread*> idle;
    };
    // Never destroyed: its threads may still wait at exit.
    static Pool& threadPool()
    {
        static Pool* pool = new Pool;
        return *pool;
    }

    std::mutex _lock;
    std::condition_variable _wake;
    std::condition_variable _done;
    CIMXMLBlockSender* _job;
    bool _quit;
};

void CIMXMLBlockSender::BlockRelease::operator()(char* block) const
{
    if (mapped == 0)
        delete[] block;
    else
        blockPool().keep(block, mapped);
}

size_t CIMXMLBlockSender::pooledBytes()
{
    BlockPool& pool = blockPool();
    std::lock_guard<std::mutex> guard(pool.lock);
    return pool.bytes;
}

CIMXMLBlockSender::Block CIMXMLBlockSender::newBlock(size_t size)
{
    if (size < MAPPED_BLOCK)
        return Block(new char[size]);
    BlockRelease release;
    release.mapped = size;
    if (char* pooled = blockPool().take(size))
        return Block(pooled, release);
    // Populated at once: one fault per block instead of one per page.
    void* mapped =
        mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    return Block(static_cast<char*>(mapped), release);
}

CIMXMLBlockSender::CIMXMLBlockSender(std::streambuf& target, Block writerBlock,
                                     size_t writerBlockSize, size_t blockSize, size_t blocks)
    : _target(target), _writerSlot(0), _first(0), _queued(0), _stop(false), _senderWaits(false), _writerWaits(false), _thread(nullptr)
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
    // Without a thread every block is sent by submit() itself.
    _thread = Thread::take();
    if (_thread != nullptr)
        _thread->serve(*this);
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
    _thread->release();
    Thread::giveBack(_thread);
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
    const bool wake = _senderWaits;
    // The next slot in ring order is free unless every slot is queued.
    if (_queued == _slots.size()) {
        // Woken with the lock free, the sender need not wait for it.
        lock.unlock();
        if (wake)
            _work.notify_one();
        lock.lock();
        _writerWaits = true;
        _room.wait(lock, [this] { return _queued < _slots.size() || _failure; });
        _writerWaits = false;
    } else if (wake) {
        _senderWaits = false;
        lock.unlock();
        _work.notify_one();
        lock.lock();
    }
    rethrowFailure();
    _writerSlot = (_first + _queued) % _slots.size();
}

void CIMXMLBlockSender::drain()
{
    if (!_thread)
        return;
    std::unique_lock<std::mutex> lock(_lock);
    _writerWaits = true;
    _room.wait(lock, [this] { return _queued == 0 || _failure; });
    _writerWaits = false;
    rethrowFailure();
}

void CIMXMLBlockSender::run()
{
    std::unique_lock<std::mutex> lock(_lock);
    for (;;) {
        _senderWaits = true;
        _work.wait(lock, [this] { return _queued != 0 || _stop; });
        _senderWaits = false;
        if (_queued == 0)
            return;
        // One block at a time, the lock released; its slot is free once
        // the target has it.
        const size_t slot = _first;
        lock.unlock();
        std::exception_ptr failure;
        try {
            send(slot);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        if (failure) {
            // What is still queued is dropped; the writer's slot stays its own.
            _failure = failure;
            _first = (_first + _queued) % _slots.size();
            _queued = 0;
        } else {
            _first = (slot + 1) % _slots.size();
            --_queued;
        }
        if (_writerWaits) {
            lock.unlock();
            _room.notify_one();
            lock.lock();
        }
        if (failure)
            return;
    }
}

}  // namespace cimxmlpa
