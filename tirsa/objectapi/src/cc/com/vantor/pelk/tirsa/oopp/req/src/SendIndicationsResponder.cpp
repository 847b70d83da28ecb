#include "com/vantor/pelk/tirsa/oopp/req/SendIndicationsResponder.h"

#include <sstream>
#include <vector>

#include "com/vantor/pelk/bexl/log/Header.h"
#include "com/vantor/pelk/bexl/log/Module.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/oopp/IndicationDrain.h"
#include "com/vantor/pelk/tirsa/oopp/OOPPSession.h"
#include "com/vantor/pelk/tirsa/oopp/SoftwareException.h"
#include "com/vantor/pelk/tirsa/serial/Element.h"

namespace com::vantor::pelk::tirsa::oopp::req {

namespace bl = bexl::log;

SendIndicationsResponder::SendIndicationsResponder(const xml::v1::si_type& si, const OOPPSessionRef& oopp_session)
    : si(si), oopp_session(oopp_session)
{
}

SendIndicationsResponder::~SendIndicationsResponder()
{
    oopp_session.clear();
}

void SendIndicationsResponder::execute()
{
    if (!session)
        throw SoftwareException(
            "cannot send indications without a session reference ('tgt' must be populated in the request)");
    std::vector<api::InstanceRef> indications;
    indications.reserve(si.ins().size());
    for (const xml::v1::ins_type& ins : si.ins()) {
        const serial::Element element(static_cast<const std::string&>(ins));
        api::InstanceRef indication = element.reconstitute(*session, true);
        if (!indication)
            throw SoftwareException("could not reconstitue indication - InstanceRef() is null");
        indications.push_back(indication);
    }
    bl::Module& module = ::com_vantor_pelk_bexl_log_module;
    if (module.isSeveritySatisfied(bl::Severity_TRACE)) {
        std::ostringstream text;
        for (const api::InstanceRef& indication : indications) {
            indication->displayFormatted(text, "\t");
            text << "\n";
        }
        text << "\n";
        bl::Header record(bl::Severity_TRACE, __FILE__, __LINE__);
        record.os() << "decomposed indications[" << indications.size() << "]:\n" << text.str();
        module += record;
    }
    // Raised here by the drain, which also drops the echo of its own.
    told = oopp_session->getIndicationDrain()->repeat(session, indications);
}

std::size_t SendIndicationsResponder::collect(xml::v1::rsp_type& rsp, bool& last)
{
    last = true;
    if (told.dropped.empty())
        return 0;
    xml::v1::si_ret_type ret;
    std::size_t bytes = told.why.size();
    for (const std::string& id : told.dropped) {
        ret.drop().push_back(id);
        bytes += id.size();
    }
    ret.why(told.why);
    rsp.si_ret(ret);
    return bytes;
}

}  // namespace com::vantor::pelk::tirsa::oopp::req
