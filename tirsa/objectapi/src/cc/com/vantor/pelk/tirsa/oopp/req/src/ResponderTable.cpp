#include "com/vantor/pelk/tirsa/oopp/req/RequestReceiver.h"

namespace com::vantor::pelk::tirsa::oopp::req {

ResponderRef assign_responder(const xml::v1::req_type&, const OOPPSessionRef&)
{
    return ResponderRef();
}

}  // namespace com::vantor::pelk::tirsa::oopp::req
