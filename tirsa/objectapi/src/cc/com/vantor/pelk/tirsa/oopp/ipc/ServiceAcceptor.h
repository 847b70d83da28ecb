// com::vantor::pelk::tirsa::oopp::ipc::ServiceAcceptor: the accept loop.
// run() takes connections one after the other, makes a handler for each,
// hands it the connection and starts it, until close(); an accept failure
// after close() is the normal end (NOTICE), before it ends the loop (ERROR).
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_IPC_SERVICEACCEPTOR_H
#define COM_VANTOR_PELK_TIRSA_OOPP_IPC_SERVICEACCEPTOR_H

#include <atomic>
#include <exception>

#include "com/vantor/pelk/bexl/log/Header.h"
#include "com/vantor/pelk/bexl/log/Module.h"
#include "com/vantor/pelk/bexl/mem/RcoRef.h"
#include "com/vantor/pelk/bexl/mem/RefCntObject.h"
#include "com/vantor/pelk/bexl/mt/Task.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/IpcTraits.h"

namespace com::vantor::pelk::tirsa::oopp::ipc {

template <class H, class M, class T = IpcTraits<M>>
class ServiceAcceptor : public virtual bexl::mem::RefCntObject, public bexl::mt::Task {
public:
    typedef typename T::Acceptor AcceptorType;
    typedef typename T::Address AddressType;
    typedef typename T::Stream StreamType;
    typedef bexl::mem::RcoRef<H> HandlerRef;

    explicit ServiceAcceptor(const AcceptorType& a) : bexl::mt::Task(nullptr, "ServiceAcceptor"), acceptor(a) {}
    ~ServiceAcceptor() noexcept override = default;

    void run() override
    {
        namespace bl = bexl::log;
        bl::Module& module = ::com_vantor_pelk_bexl_log_module;
        while (!closed.load()) {
            try {
                StreamType stream = accept();
                if (module.isSeveritySatisfied(bl::Severity_TRACE)) {
                    bl::Header record(bl::Severity_TRACE, __FILE__, __LINE__);
                    record.os() << "accepted client connection";
                    module += record;
                }
                HandlerRef handler = makeServiceHandler();
                handler->setStream(stream);
                activateServiceHandler(handler);
            } catch (const std::exception& e) {
                if (closed.load()) {
                    if (module.isSeveritySatisfied(bl::Severity_NOTICE)) {
                        bl::Header record(bl::Severity_NOTICE, __FILE__, __LINE__);
                        record.os() << "completed waiting for client connection";
                        module += record;
                    }
                    continue;
                }
                if (module.isSeveritySatisfied(bl::Severity_ERROR)) {
                    bl::Header record(bl::Severity_ERROR, __FILE__, __LINE__);
                    record.os() << "failed accepting connection: " << e.what();
                    module += record;
                }
                throw;
            } catch (...) {
                if (module.isSeveritySatisfied(bl::Severity_ERROR)) {
                    bl::Header record(bl::Severity_ERROR, __FILE__, __LINE__);
                    record.os() << "failed accepting connection: unknown exception";
                    module += record;
                }
                throw;
            }
        }
    }
    virtual void open() { acceptor.open(); }
    virtual void close()
    {
        namespace bl = bexl::log;
        bl::Module& module = ::com_vantor_pelk_bexl_log_module;
        if (module.isSeveritySatisfied(bl::Severity_TRACE)) {
            bl::Header record(bl::Severity_TRACE, __FILE__, __LINE__);
            record.os() << "ServiceAcceptor: closing...";
            module += record;
        }
        closed.store(true);
        acceptor.close();
    }
    virtual StreamType accept() { return acceptor.accept(); }
    virtual HandlerRef makeServiceHandler() = 0;
    virtual void activateServiceHandler(const HandlerRef& handler) = 0;

    AddressType getAddress() const { return acceptor.getAddress(); }

protected:
    AcceptorType acceptor;
    std::atomic<bool> closed{false};
};

}  // namespace com::vantor::pelk::tirsa::oopp::ipc

#endif
