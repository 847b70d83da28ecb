#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/src/urt/UrtTcpStream.h"

#include "CI_Exception.h"
#include "CI_FlowPhysical_U.h"
#include "CI_Flow_U.h"
#include "CI_Time.h"
#include "com/vantor/pelk/tirsa/oopp/OoppSeam.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/IpcException.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/src/urt/UrtFlows.h"
#include "com/vantor/pelk/tirsa/oopp/req/src/OoppLog.h"

namespace com::vantor::pelk::tirsa::oopp::ipc::tcp::urt {

UrtTcpStream::UrtTcpStream(CI_FlowHead_U* head) : flow(head) {}

UrtTcpStream::UrtTcpStream(CI_FlowHead_U* head, const ConnectionSecretRef& s, int p)
    : admission(Pending), secret(s), port(p), flow(head)
{
}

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

bool UrtTcpStream::admitted()
{
    if (admission == Pending)
        admission = admit() ? Admitted : Rejected;
    return admission == Admitted;
}

bool UrtTcpStream::admit()
{
    // Without a secret (no host started yet) nobody is admitted.
    bool ok = false;
    if (secret) {
        try {
            setReadDeadline(static_cast<unsigned>(seam::waitMs(ConnectionSecret::ADMIT_TIMEOUT)));
            ok = secret->admit([this](char* into, std::size_t n) { return flow->read(into, n); });
            setReadDeadline(0);
        } catch (const CI_Exception_&) {
            ok = false;
        } catch (const IpcException&) {
            ok = false;
        }
    }
    secret.clear();
    if (!ok)
        reject();
    return ok;
}

void UrtTcpStream::reject()
{
    OOPP_LOG(WARNING, "rejected connection without a valid secret on port " << port);
    try {
        close();
    } catch (const std::exception&) {
    }
}

void UrtTcpStream::setReadDeadline(unsigned milliseconds)
{
    try {
        CI_FlowPhysical_U* p = physical();
        if (!p)
            return;
        if (milliseconds == 0)
            p->setDeadman(CI_Time::endOfTime());
        else
            p->setDeadman(CI_AbsTime(CI_RelTime(static_cast<int32_t>(milliseconds / 1000),
                                                static_cast<int32_t>(milliseconds % 1000) * 1000000)));
    } catch (const CI_Exception_& e) {
        throw IpcException(flowError(e));
    }
}

std::size_t UrtTcpStream::recv(char* buffer, std::size_t n)
{
    if (!admitted())
        return 0;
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
    if (!admitted())
        throw IpcException("connection not admitted");
    try {
        flow->write(bytes, n);
        return n;
    } catch (const CI_Exception_& e) {
        throw IpcException(flowError(e));
    }
}

}  // namespace com::vantor::pelk::tirsa::oopp::ipc::tcp::urt
