#include "com/vantor/pelk/tirsa/oopp/req/InvokeMethodRequest.h"

#include "CI_AutoPtr_U.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Iterator.h"
#include "com/vantor/pelk/tirsa/api/MethodDef.h"
#include "com/vantor/pelk/tirsa/api/ParameterSet.h"
#include "com/vantor/pelk/tirsa/oopp/SessionProxy.h"

namespace com::vantor::pelk::tirsa::oopp::req {

InvokeMethod::InvokeMethod(const OOPPSessionRef& session, const std::string& instanceName,
                           const api::ClassDef& cls, const std::string& methodName, api::ParameterSet& params)
    : Request(session), instanceName(instanceName), methodDef(cls.getMethod(methodName, false)), params(params)
{
}

InvokeMethod::~InvokeMethod() noexcept = default;

std::string InvokeMethod::getId() const
{
    return "InvokeMethod";
}

void InvokeMethod::compose(xml::v1::req_type& req)
{
    xml::v1::im_type im(instanceName, methodDef.getName());
    if (params.size() != 0)
        convertParams(params, im.prop());
    req.im(im);
}

bool InvokeMethod::decompose(const xml::v1::rsp_type& rsp)
{
    if (!rsp.im_ret())
        return false;
    const xml::v1::im_ret_type& answer = *rsp.im_ret();
    // Received references resolve through the proxy; none is the
    // null-reference error.
    const api::SessionRef through(&*session);
    ret = convertProperty(answer.ret(), through).getValue();
    // All converted before any is merged: a bad name leaves the set as sent.
    // Output references are named, not read, as in the provider's process.
    api::ParameterSet received;
    convertOutputParams(answer.prop(), received, methodDef, through);
    CI_AutoPtr_U<api::ConstParameterIterator> it = static_cast<const api::ParameterSet&>(received).getAll();
    while (it->hasNext()) {
        const api::Parameter& p = it->next();
        if (api::Parameter* mine = params.find(p.getName()))
            mine->getValue() = p.getValue();
        else
            params.add(api::Parameter(methodDef.getParameter(p.getName()), p.getValue()));
    }
    return false;
}

}  // namespace com::vantor::pelk::tirsa::oopp::req
