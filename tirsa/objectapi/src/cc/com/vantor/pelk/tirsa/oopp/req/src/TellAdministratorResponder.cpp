#include "com/vantor/pelk/tirsa/oopp/req/TellAdministratorResponder.h"

#include "com/vantor/pelk/tirsa/api/AdministratorLog.h"

namespace com::vantor::pelk::tirsa::oopp::req {

TellAdministratorResponder::TellAdministratorResponder(const xml::v1::ta_type& ta) : ta(ta) {}

TellAdministratorResponder::~TellAdministratorResponder() = default;

void TellAdministratorResponder::execute()
{
    api::AdministratorLog::error(ta.error());
}

std::size_t TellAdministratorResponder::collect(xml::v1::rsp_type&, bool& last)
{
    last = true;
    return 0;
}

}  // namespace com::vantor::pelk::tirsa::oopp::req
