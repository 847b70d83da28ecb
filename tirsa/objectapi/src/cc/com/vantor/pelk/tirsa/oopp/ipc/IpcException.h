// com::vantor::pelk::tirsa::oopp::ipc::IpcException: a transport failure of
// the out-of-process protocol (connect, accept, send, receive, close, a
// message over the size limit). Communication class, family "failed"; the
// detail begins "IpcException: ".
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_IPC_IPCEXCEPTION_H
#define COM_VANTOR_PELK_TIRSA_OOPP_IPC_IPCEXCEPTION_H

#include <string>

#include "com/vantor/pelk/tirsa/api/Exception.h"

namespace com::vantor::pelk::tirsa::oopp::ipc {

class IpcException : public api::Exception {
public:
    explicit IpcException(const std::string& text);
    IpcException(const IpcException& other) = default;
    ~IpcException() override;

    bexl::type::Cloneable* clone(bool deep) const override;
    [[noreturn]] void raise() const override;
};

}  // namespace com::vantor::pelk::tirsa::oopp::ipc

#endif
