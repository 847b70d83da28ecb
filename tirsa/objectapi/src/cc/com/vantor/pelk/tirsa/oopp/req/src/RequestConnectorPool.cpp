#include "com/vantor/pelk/tirsa/oopp/req/RequestConnectorPool.h"

#include <exception>

#include "com/vantor/pelk/bexl/mt/MutexHolder.h"
#include "com/vantor/pelk/bexl/mt/Thread.h"
#include "com/vantor/pelk/bexl/sys/System.h"
#include "com/vantor/pelk/tirsa/oopp/req/src/OoppLog.h"

namespace com::vantor::pelk::tirsa::oopp::req {

namespace {

typedef bexl::mt::MutexHolder<bexl::mt::CriticalSection> Holder;

void closeStream(const PoolRequestConnectorRef& c)
{
    try {
        ipc::tcp::TcpStream s = c->get_stream();
        if (!s.closed())
            s.close();
    } catch (const std::exception&) {
    }
}

}  // namespace

RequestConnectorPool::CleanupWatchdog::CleanupWatchdog(RequestConnectorPool* owner) : pool(owner) {}

RequestConnectorPool::CleanupWatchdog::~CleanupWatchdog() = default;

void RequestConnectorPool::CleanupWatchdog::run()
{
    while (!stop_running.load()) {
        pool->cleanup();
        bexl::sys::System::sleep(sleep_time);
    }
    OOPP_LOG(TRACE, "CleanupWatchdog completed");
    // The one who stops the watchdog holds the pool, and the pool deletes
    // the watchdog: nothing of it is touched once stopped is set.
    pool.clear();
    stopped.store(true);
}

void RequestConnectorPool::CleanupWatchdog::stop()
{
    stop_running.store(true);
    while (!stopped.load())
        bexl::sys::System::sleep(sleep_time);
}

RequestConnectorPool::RequestConnectorPool(int peer, std::size_t size, const ipc::tcp::ConnectionSecretRef& s)
    : desired_size(size), peer_port(peer), secret(s), locker(true), watchdog(nullptr), thread(nullptr)
{
    watchdog = new CleanupWatchdog(this);
    try {
        // Joinable, so that close() knows the thread is gone before the
        // watchdog is.
        thread = bexl::mt::Thread::start(watchdog, true, false, nullptr);
    } catch (...) {
        delete watchdog;
        watchdog = nullptr;
        throw;
    }
}

RequestConnectorPool::~RequestConnectorPool()
{
    // Without close() the watchdog keeps the pool: it is only here after
    // close() joined its thread.
    if (thread == nullptr)
        delete watchdog;
}

std::size_t RequestConnectorPool::size() const
{
    Holder hold(locker.acquire());
    return pool.size();
}

RequestConnectorRef RequestConnectorPool::getConnector()
{
    if (closed.load()) {
        OOPP_LOG(WARNING, "getConnector() called after pool was closed, returning empty reference");
        return RequestConnectorRef();
    }
    Holder hold(locker.acquire());
    for (const PoolRequestConnectorRef& c : pool) {
        if (!c->is_used() && !c->get_stream().closed()) {
            OOPP_LOG(TRACE, "getConnector(): reusing an existing connector");
            c->reuse();
            return RequestConnectorRef(c.get());
        }
    }
    PoolRequestConnectorRef made(new PoolRequestConnector(
        ipc::tcp::TcpMechanism::makeConnector(ipc::tcp::TcpAddress("127.0.0.1", peer_port), secret)));
    made->privileged_open();
    made->privileged_connect();
    OOPP_LOG(TRACE, "created, opened and connected a new connector");
    pool.push_back(made);
    return RequestConnectorRef(made.get());
}

void RequestConnectorPool::cleanup()
{
    if (closed.load())
        return;
    Holder hold(locker.acquire());
    if (pool.size() <= desired_size)
        return;
    const std::size_t excess = pool.size() - desired_size;
    OOPP_LOG(TRACE, "about to cleanup no more than " << excess << " connectors");
    std::vector<PoolRequestConnectorRef> kept;
    std::size_t done = 0;
    for (const PoolRequestConnectorRef& c : pool) {
        if (done < excess && !c->is_used()) {
            closeStream(c);
            c->privileged_close();
            ++done;
        } else {
            kept.push_back(c);
        }
    }
    OOPP_LOG(TRACE, "pool size before cleanup: " << pool.size());
    pool.swap(kept);
    OOPP_LOG(TRACE, "pool size after cleanup: " << pool.size());
}

void RequestConnectorPool::close()
{
    if (closed.exchange(true))
        return;
    if (thread != nullptr) {
        watchdog->stop();
        thread->join();
        delete thread;
        thread = nullptr;
    }
    Holder hold(locker.acquire());
    OOPP_LOG(TRACE, "closing connectors in pool: " << pool.size());
    std::size_t at = 0;
    for (const PoolRequestConnectorRef& c : pool) {
        closeStream(c);
        c->privileged_close();
        ++at;
        OOPP_LOG(TRACE, "completed closing connector [" << at << "]");
    }
    pool.clear();
    OOPP_LOG(TRACE, "done closing all connectors in pool");
}

}  // namespace com::vantor::pelk::tirsa::oopp::req
