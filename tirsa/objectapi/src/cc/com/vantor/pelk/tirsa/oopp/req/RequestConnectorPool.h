// com::vantor::pelk::tirsa::oopp::req::RequestConnectorPool: reusable
// connections to one peer port. getConnector lends an idle connector whose
// connection is still open, or makes a new one; the borrower gives it back
// with its close(). A watchdog thread trims idle connectors beyond the
// desired size, oldest first, once per second. After close() nothing is
// lent. Any thread; the pool's list is guarded by locker.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_REQ_REQUESTCONNECTORPOOL_H
#define COM_VANTOR_PELK_TIRSA_OOPP_REQ_REQUESTCONNECTORPOOL_H

#include <atomic>
#include <cstddef>
#include <vector>

#include "com/vantor/pelk/bexl/mem/RcoRef.h"
#include "com/vantor/pelk/bexl/mem/RefCntObject.h"
#include "com/vantor/pelk/bexl/mt/CriticalSection.h"
#include "com/vantor/pelk/bexl/mt/Runnable.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/ConnectionSecret.h"
#include "com/vantor/pelk/tirsa/oopp/req/RequestConnector.h"

namespace com::vantor::pelk::bexl::mt {
class Thread;
}

namespace com::vantor::pelk::tirsa::oopp::req {

class RequestConnectorPool : public virtual bexl::mem::RefCntObject {
public:
    class CleanupWatchdog : public bexl::mt::Runnable {
    public:
        static constexpr unsigned DEFAULT_SLEEP = 1000;  // milliseconds

        explicit CleanupWatchdog(RequestConnectorPool* owner);
        ~CleanupWatchdog() override;
        void run() override;
        // Returns once the loop has ended.
        void stop();

    private:
        bexl::mem::RcoRef<RequestConnectorPool> pool;
        unsigned sleep_time = DEFAULT_SLEEP;
        std::atomic<bool> stop_running{false};
        std::atomic<bool> stopped{false};
    };

    RequestConnectorPool(int peer, std::size_t size, const ipc::tcp::ConnectionSecretRef& secret);
    RequestConnectorPool(const RequestConnectorPool&) = delete;
    RequestConnectorPool& operator=(const RequestConnectorPool&) = delete;

    // Empty, with a WARNING, after close(). A failed connection passes its
    // IpcException on and leaves the pool as it was.
    RequestConnectorRef getConnector();
    void cleanup();
    void close();

    // Connectors held, lent or idle.
    std::size_t size() const;

protected:
    ~RequestConnectorPool() override;

private:
    std::vector<PoolRequestConnectorRef> pool;
    std::size_t desired_size;
    int peer_port;
    ipc::tcp::ConnectionSecretRef secret;
    std::atomic<bool> closed{false};
    mutable bexl::mt::CriticalSection locker;
    CleanupWatchdog* watchdog;
    // The watchdog's thread, joined by close().
    bexl::mt::Thread* thread;
};

typedef bexl::mem::RcoRef<RequestConnectorPool> RequestConnectorPoolRef;

}  // namespace com::vantor::pelk::tirsa::oopp::req

#endif
