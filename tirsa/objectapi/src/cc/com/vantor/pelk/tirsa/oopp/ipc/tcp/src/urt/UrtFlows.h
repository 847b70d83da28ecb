// Helpers shared by the flow-based TCP classes.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_IPC_TCP_URT_URTFLOWS_H
#define COM_VANTOR_PELK_TIRSA_OOPP_IPC_TCP_URT_URTFLOWS_H

#include <string>

class CI_Exception_;

namespace com::vantor::pelk::tirsa::oopp::ipc::tcp::urt {

// The class library's text of a failure, as transport errors show it.
std::string flowError(const CI_Exception_& e);

}  // namespace com::vantor::pelk::tirsa::oopp::ipc::tcp::urt

#endif
