// com::vantor::pelk::tirsa::oopp::ipc::ServiceHandler: the task that talks
// over one connection (a request, a request receiver). Whoever owns a new
// connection hands it over once with setStream before run() starts; from
// then on only the handler reads and writes it.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_IPC_SERVICEHANDLER_H
#define COM_VANTOR_PELK_TIRSA_OOPP_IPC_SERVICEHANDLER_H

#include "com/vantor/pelk/bexl/mem/RefCntObject.h"
#include "com/vantor/pelk/bexl/mt/Task.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/IpcTraits.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/MessageStream.h"

namespace com::vantor::pelk::tirsa::oopp::ipc {

template <class M, class T = IpcTraits<M>>
class ServiceHandler : public virtual bexl::mem::RefCntObject, public bexl::mt::Task {
public:
    typedef typename T::Stream StreamType;
    typedef MessageStream<StreamType, 4> MessageStreamType;

    ServiceHandler() : bexl::mt::Task(nullptr, "ServiceHandler") {}
    ~ServiceHandler() noexcept override = default;

    void setStream(const StreamType& stream) { msg_stream = MessageStreamType(stream); }
    MessageStreamType& getStream() { return msg_stream; }

protected:
    MessageStreamType msg_stream;
};

}  // namespace com::vantor::pelk::tirsa::oopp::ipc

#endif
