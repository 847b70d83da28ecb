#include "com/vantor/pelk/tirsa/oopp/req/CreateInstanceResponder.h"

#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/InstanceName.h"
#include "com/vantor/pelk/tirsa/api/MetaSession.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/oopp/req/src/InstanceTransfer.h"

namespace com::vantor::pelk::tirsa::oopp::req {

CreateInstanceResponder::CreateInstanceResponder(const xml::v1::ci_type& ci) : ci(ci), assure_populated(false) {}

CreateInstanceResponder::~CreateInstanceResponder() = default;

void CreateInstanceResponder::execute()
{
    api::PropertySet constraints;
    convertProperties(ci.cn(), constraints, api::SessionRef());
    // The absence of prop is what names the name form.
    const bool class_form = !ci.prop().empty();
    api::SessionRef target = session;
    const api::ClassDef* cls = nullptr;
    if (!target) {
        const std::string class_path = class_form ? std::string(ci.id()) : api::InstanceName::getClassName(ci.id());
        api::MetaSession::ClassDefSessionRef served = api::MetaSession::getMetaSession().getClass(class_path);
        target = served->first;
        cls = served->second;
    } else if (class_form) {
        cls = &target->getClass(ci.id());
    }
    if (!class_form) {
        res = target->createInstance(ci.id(), constraints);
        return;
    }
    // Read with the session that creates the instance, never with none:
    // reference values must resolve there.
    api::PropertySet props;
    convertProperties(ci.prop(), props, target);
    res = target->createInstance(*cls, props, constraints);
}

std::size_t CreateInstanceResponder::collect(xml::v1::rsp_type& rsp, bool& last)
{
    last = true;
    if (!res)
        return 0;
    return transfer::append(rsp, *res, assure_populated, !session);
}

}  // namespace com::vantor::pelk::tirsa::oopp::req
