#include "com/vantor/pelk/tirsa/oopp/req/InvokeMethodResponder.h"

#include "CI_AutoPtr_U.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/Iterator.h"
#include "com/vantor/pelk/tirsa/api/MethodDef.h"
#include "com/vantor/pelk/tirsa/api/ParameterDef.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/oopp/SoftwareException.h"

namespace com::vantor::pelk::tirsa::oopp::req {

namespace {

const char* const RETURN_VALUE = "InvokeMethodReturnValue";

}  // namespace

InvokeMethodResponder::InvokeMethodResponder(const xml::v1::im_type& im) : im(im) {}

InvokeMethodResponder::~InvokeMethodResponder() = default;

void InvokeMethodResponder::execute()
{
    if (!session)
        throw SoftwareException("cannot execute InvokeMethod without a session reference: " + im.id());
    api::InstanceRef instance = session->getInstance(im.id(), api::PropertySet::EMPTY);
    if (!instance)
        throw SoftwareException("unexpected unknown instance name: " + im.id());
    const api::MethodDef* method = instance->getClass().findMethod(im.mid(), false);
    if (method == nullptr)
        throw SoftwareException("unexpected unknown method name: " + im.mid() + ", for instance: " + im.id());
    api::ParameterSet converted;
    convertParams(im.prop(), converted, *method, session);
    CI_AutoPtr_U<api::ConstParameterIterator> it = static_cast<const api::ParameterSet&>(converted).getAll();
    while (it->hasNext()) {
        const api::Parameter& p = it->next();
        const api::ParameterDef* def = method->findParameter(p.getName());
        if (def == nullptr)
            throw SoftwareException("unexpected unknown parameter name: " + p.getName() + ", for method: " +
                                    im.mid() + ", of instance: " + im.id());
        params.add(api::Parameter(*def, p.getValue()));
    }
    ret = instance->invokeMethod(im.mid(), params);
}

std::size_t InvokeMethodResponder::collect(xml::v1::rsp_type& rsp, bool& last)
{
    last = true;
    xml::v1::im_ret_type answer(convertProperty(RETURN_VALUE, ret));
    // Input-only parameters stay here.
    api::ParameterSet outputs;
    CI_AutoPtr_U<api::ConstParameterIterator> it = static_cast<const api::ParameterSet&>(params).getAll();
    while (it->hasNext()) {
        const api::Parameter& p = it->next();
        if (p.getDefinition().ioMode() != api::ParameterDef::PIOM_IN)
            outputs.add(p);
    }
    convertParams(outputs, answer.prop());
    rsp.im_ret(answer);
    return 0;
}

}  // namespace com::vantor::pelk::tirsa::oopp::req
