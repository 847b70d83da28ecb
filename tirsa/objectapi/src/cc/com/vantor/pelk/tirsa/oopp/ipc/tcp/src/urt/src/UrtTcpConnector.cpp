#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/src/urt/UrtTcpConnector.h"

#include <memory>

#include "CI_Exception.h"
#include "CI_FlowTCP_U.h"
#include "CI_Flow_U.h"
#include "CI_Time.h"
#include "com/vantor/pelk/bexl/log/Header.h"
#include "com/vantor/pelk/bexl/log/Module.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/IpcException.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/src/urt/UrtFlows.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/src/urt/UrtTcpStream.h"

namespace com::vantor::pelk::tirsa::oopp::ipc::tcp::urt {

namespace bl = bexl::log;

UrtTcpConnector::~UrtTcpConnector() = default;

TcpStream UrtTcpConnector::connect()
{
    bl::Module& module = ::com_vantor_pelk_bexl_log_module;
    if (!secret)
        throw IpcException("no connection secret");
    std::string errors;
    // One attempt at once, then one after each pause.
    for (int pause = FIRST_PAUSE;; pause *= 2) {
        try {
            std::unique_ptr<CI_FlowHead_U> head(new CI_FlowHead_U());
            CI_FlowTCP_U* tcp = new CI_FlowTCP_U(CI_String(addr.getHost().c_str()), addr.getPort(), 0,
                                                 CI_FlowSocket_U::REUSE_ADDR, 5);
            tcp->insertBelow(head.get(), CI_Flow_U::NONE);
            tcp->open();
            tcp->name(CI_String("UrtTcpConnector Client Connected Flow"));
            head->write(secret->message(), ConnectionSecret::MESSAGE);
            return TcpStream(bexl::mem::RcoRef<TcpStreamImpl>(new UrtTcpStream(head.release())));
        } catch (const CI_Exception_& e) {
            const std::string text = flowError(e);
            if (module.isSeveritySatisfied(bl::Severity_TRACE)) {
                bl::Header record(bl::Severity_TRACE, __FILE__, __LINE__);
                record.os() << "connect failed: " << text;
                module += record;
            }
            errors += text;
            errors += "; ";
        }
        if (pause > LAST_PAUSE)
            break;
        if (module.isSeveritySatisfied(bl::Severity_WARNING)) {
            bl::Header record(bl::Severity_WARNING, __FILE__, __LINE__);
            record.os() << "retrying after sleeping for " << pause << " seconds";
            module += record;
        }
        CI_RelTime(static_cast<int32_t>(pause), 0).sleep();
    }
    throw IpcException("connect failed despite all retries: " + errors);
}

}  // namespace com::vantor::pelk::tirsa::oopp::ipc::tcp::urt
