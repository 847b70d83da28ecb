#include "CIMXMLBlockSender.h"

#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <memory>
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

// The processors claimed by the senders alive (CIMXMLBlockSender::Sending).
std::atomic<size_t> claimed{0};

// The processors the calling thread may run on: those the process was
// started on, unless the thread was moved since.
size_t usableProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0)
            return static_cast<size_t>(count);
    }
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<size_t>(online) : 1;
}

// Never destroyed: blocks may be released by threads still running at exit.
BlockPool& blockPool()
{
    static BlockPool* pool = new BlockPool;
    return *pool;
}

}  // namespace

// A sending thread. Between replies it waits in a small process-wide pool;
// a reply takes one (starting one only when none waits) and gives it back
// once everything it queued is sent, so that a reply costs neither a thread
// start nor a join. The hand-over's state lives here, so that the thread,
// once it has sent a reply's last queued block, never looks at that reply
// again: giving it back needs no word with it.
class CIMXMLBlockSender::Thread : public WXNThread {
public:
    Thread()
        : WXNThread("CIMXMLBlockSender", false),
          job(nullptr),
          first(0),
          queued(0),
          senderWaits(false),
          writerWaits(false),
          _quit(false)
    {
    }
    ~Thread() override
    {
        {
            std::lock_guard<std::mutex> guard(lock);
            _quit = true;
        }
        work.notify_one();
        wait(-1);
    }

    // A waiting thread, or a new one, set to serve sender; null when none
    // can be started (the writer sends then).
    static Thread* take(CIMXMLBlockSender& sender)
    {
        Thread* thread = nullptr;
        Pool& pool = threadPool();
        {
            std::lock_guard<std::mutex> guard(pool.lock);
            if (!pool.idle.empty()) {
                thread = pool.idle.back();
                pool.idle.pop_back();
            }
        }
        if (thread == nullptr) {
            std::unique_ptr<Thread> started(new Thread);
            if (started->start() != 0)
                return nullptr;
            thread = started.release();
        }
        std::lock_guard<std::mutex> guard(thread->lock);
        thread->job = &sender;
        thread->first = 0;
        thread->queued = 0;
        thread->failure = nullptr;
        return thread;
    }
    // Back to the pool once nothing is queued (what is queued is sent
    // first), or ended when the pool is full.
    static void giveBack(Thread* thread)
    {
        {
            std::unique_lock<std::mutex> guard(thread->lock);
            thread->writerWaits = true;
            thread->room.wait(guard, [thread] { return thread->queued == 0; });
            thread->writerWaits = false;
            thread->job = nullptr;
        }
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

    void rethrowFailure()
    {
        if (failure)
            std::rethrow_exception(failure);
    }

    void execute() override
    {
        std::unique_lock<std::mutex> guard(lock);
        for (;;) {
            senderWaits = true;
            work.wait(guard, [this] { return queued != 0 || _quit; });
            senderWaits = false;
            if (queued == 0)
                return;
            // One block at a time, the lock released; its slot is free once
            // the target has it.
            CIMXMLBlockSender* const sender = job;
            const size_t slot = first;
            guard.unlock();
            std::exception_ptr failed;
            try {
                sender->send(slot);
            } catch (...) {
                failed = std::current_exception();
            }
            guard.lock();
            if (failed) {
                // What is still queued is dropped; the writer's slot stays
                // its own.
                failure = failed;
                first = (first + queued) % sender->_slots.size();
                queued = 0;
            } else {
                first = (slot + 1) % sender->_slots.size();
                --queued;
            }
            if (writerWaits) {
                guard.unlock();
                room.notify_one();
                guard.lock();
            }
        }
    }

    // Under lock: the sender served; its queued slots are first..first +
    // queued - 1 in ring order, those being sent counted until the target
    // has them. Each side is woken only while it waits.
    std::mutex lock;
    std::condition_variable work;
    std::condition_variable room;
    CIMXMLBlockSender* job;
    size_t first;
    size_t queued;
    bool senderWaits;
    bool writerWaits;
    std::exception_ptr failure;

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
                                     size_t writerBlockSize, size_t blockSize, size_t blocks,
                                     Sending sending)
    : _target(target), _writerSlot(0), _thread(nullptr)
{
    if (sending == Sending::WhenFree) {
        // Claimed before the count is compared, so that two senders made
        // at once do not both take the last free processor.
        _claim.count = 2;
        if (claimed.fetch_add(2) + 2 <= usableProcessors()) {
            sending = Sending::OwnThread;
        } else {
            claimed.fetch_sub(1);
            _claim.count = 1;
            sending = Sending::WritersThread;
        }
    } else {
        _claim.count = sending == Sending::OwnThread ? 2 : 1;
        claimed.fetch_add(_claim.count);
    }
    if (sending == Sending::WritersThread)
        blocks = 1;
    else if (blocks < 2)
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
    if (sending == Sending::OwnThread)
        _thread = Thread::take(*this);
}

CIMXMLBlockSender::~CIMXMLBlockSender()
{
    if (_thread)
        Thread::giveBack(_thread);
}

CIMXMLBlockSender::Claim::~Claim() { claimed.fetch_sub(count); }

size_t CIMXMLBlockSender::claimedProcessors() { return claimed.load(); }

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

void CIMXMLBlockSender::submit(size_t length)
{
    if (!_thread) {
        _lengths[_writerSlot] = length;
        send(_writerSlot);
        return;
    }
    Thread& thread = *_thread;
    std::unique_lock<std::mutex> lock(thread.lock);
    thread.rethrowFailure();
    _lengths[_writerSlot] = length;
    ++thread.queued;
    const bool wake = thread.senderWaits;
    // The next slot in ring order is free unless every slot is queued.
    if (thread.queued == _slots.size()) {
        // Woken with the lock free, the sender need not wait for it.
        lock.unlock();
        if (wake)
            thread.work.notify_one();
        lock.lock();
        thread.writerWaits = true;
        thread.room.wait(lock, [this, &thread] {
            return thread.queued < _slots.size() || thread.failure;
        });
        thread.writerWaits = false;
    } else if (wake) {
        thread.senderWaits = false;
        lock.unlock();
        thread.work.notify_one();
        lock.lock();
    }
    thread.rethrowFailure();
    _writerSlot = (thread.first + thread.queued) % _slots.size();
}

void CIMXMLBlockSender::drain()
{
    if (!_thread)
        return;
    Thread& thread = *_thread;
    std::unique_lock<std::mutex> lock(thread.lock);
    thread.writerWaits = true;
    thread.room.wait(lock, [&thread] { return thread.queued == 0 || thread.failure; });
    thread.writerWaits = false;
    thread.rethrowFailure();
}

void CIMXMLBlockSender::sendLast(size_t length)
{
    drain();
    _lengths[_writerSlot] = length;
    send(_writerSlot);
}

}  // namespace cimxmlpa
