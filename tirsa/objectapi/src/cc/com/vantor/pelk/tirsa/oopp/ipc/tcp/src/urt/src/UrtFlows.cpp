#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/src/urt/UrtFlows.h"

#include "CI_Exception.h"

namespace com::vantor::pelk::tirsa::oopp::ipc::tcp::urt {

std::string flowError(const CI_Exception_& e)
{
    CI_String text = e.asString(78);
    return std::string(text.data(), text.length());
}

}  // namespace com::vantor::pelk::tirsa::oopp::ipc::tcp::urt
