// com::vantor::pelk::tirsa::oopp::ipc::Stream: a connected byte stream.
// recv reads up to n bytes and gives 0 once the peer has closed; send
// writes all n bytes. Failures are IpcException.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_IPC_STREAM_H
#define COM_VANTOR_PELK_TIRSA_OOPP_IPC_STREAM_H

#include <cstddef>

#include "com/vantor/pelk/bexl/mem/RefCntObject.h"

namespace com::vantor::pelk::tirsa::oopp::ipc {

class Stream : public virtual bexl::mem::RefCntObject {
public:
    ~Stream() override = default;
    virtual void open() = 0;
    virtual void close() = 0;
    virtual bool closed() const = 0;
    virtual std::size_t recv(char* buffer, std::size_t n) = 0;
    virtual std::size_t send(const char* bytes, std::size_t n) = 0;
};

}  // namespace com::vantor::pelk::tirsa::oopp::ipc

#endif
