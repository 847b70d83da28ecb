#include "com/vantor/pelk/tirsa/oopp/req/Responder.h"

namespace com::vantor::pelk::tirsa::oopp::req {

Responder::Responder() = default;

Responder::~Responder() = default;

}  // namespace com::vantor::pelk::tirsa::oopp::req
