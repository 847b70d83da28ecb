#include "com/vantor/pelk/tirsa/oopp/ipc/IpcException.h"

namespace com::vantor::pelk::tirsa::oopp::ipc {

IpcException::IpcException(const std::string& text)
    : api::Exception(0, api::ERROR_CLASS_COMM, api::ERROR_FAMILY_FAILED, 0, 0, "IpcException: " + text)
{
}

IpcException::~IpcException() = default;

bexl::type::Cloneable* IpcException::clone(bool) const
{
    return new IpcException(*this);
}

void IpcException::raise() const
{
    throw *this;
}

}  // namespace com::vantor::pelk::tirsa::oopp::ipc
