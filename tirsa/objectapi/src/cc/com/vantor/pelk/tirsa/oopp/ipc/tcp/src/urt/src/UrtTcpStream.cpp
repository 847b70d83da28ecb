#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/src/urt/UrtTcpStream.h"

#include "CI_Exception.h"
#include "CI_FlowPhysical_U.h"
#include "CI_Flow_U.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/IpcException.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/src/urt/UrtFlows.h"

namespace com::vantor::pelk::tirsa::oopp::ipc::tcp::urt {

UrtTcpStream::UrtTcpStream(CI_FlowHead_U* head) : flow(head) {}

UrtTcpStream::~UrtTcpStream() = default;

CI_FlowPhysical_U* UrtTcpStream::physical() const
{
    return static_cast<CI_FlowPhysical_U*>(flow->find(CI_Flow_U::PHYSICAL));
}

void UrtTcpStream::open()
{
    try {
        CI_FlowPhysical_U* p = physical();
        if (p && !p->isOpen())
            p->open();
    } catch (const CI_Exception_& e) {
        throw IpcException(flowError(e));
    }
}

void UrtTcpStream::close()
{
    try {
        CI_FlowPhysical_U* p = physical();
        if (p && p->isOpen())
            p->close();
    } catch (const CI_Exception_& e) {
        throw IpcException(flowError(e));
    }
}

bool UrtTcpStream::closed() const
{
    CI_FlowPhysical_U* p = physical();
    return !p || !p->isOpen();
}

std::size_t UrtTcpStream::recv(char* buffer, std::size_t n)
{
    try {
        return flow->read(buffer, n);
    } catch (const CI_ExErrorCI_EFLOWCLOSED&) {
        return 0;
    } catch (const CI_Exception_& e) {
        throw IpcException(flowError(e));
    }
}

std::size_t UrtTcpStream::send(const char* bytes, std::size_t n)
{
    try {
        flow->write(bytes, n);
        return n;
    } catch (const CI_Exception_& e) {
        throw IpcException(flowError(e));
    }
}

}  // namespace com::vantor::pelk::tirsa::oopp::ipc::tcp::urt
