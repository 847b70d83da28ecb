#include "EnumerateInstanceNamesOperation.h"

#include "CIMXMLUtil.h"
#include "IWexaInstanceName.h"
#include "WXNCIMStrings.h"
#include "CIMXMLStream.h"
#include "WXNGenericHTTPOStream.h"

namespace cimxmlpa {

ParamNameSetPtr EnumerateInstanceNamesOperation::reqParamSet(
    EnumerateInstanceNamesOperation::buildReqParamSet());
ParamNameSetPtr EnumerateInstanceNamesOperation::optParamSet(
    EnumerateInstanceNamesOperation::buildOptParamSet());

ParamNameSet* EnumerateInstanceNamesOperation::buildReqParamSet()
{
    return IntrinsicOperationSupport::newParamNameSet({WXNCIMStrings::CLASSNAME});
}

ParamNameSet* EnumerateInstanceNamesOperation::buildOptParamSet()
{
    return IntrinsicOperationSupport::newParamNameSet({});
}

// The only operation that reads in its constructor: it has one parameter.
EnumerateInstanceNamesOperation::EnumerateInstanceNamesOperation(
    IWexaOperationHandlerContext* context, WXNSmrPtr<WXNCIMMethodCall>& call,
    const WXNSmrPtr<qumo::security::ISecurityToken>& token)
    : WexaEnumerateInstanceNamesOperationBase(context, 0)
{
    setAuthorization(token);
    try {
        if (!IntrinsicOperationSupport::beginReading(*this, call, *reqParamSet, *optParamSet))
            return;
        setClassName(call->getParameterValueByName(WXNCIMStrings::CLASSNAME));
        if (getClassName().length() == 0)
            setErrorCode(4);
    } catch (const WexaBaseException& e) {
        IntrinsicOperationSupport::recordCaught(
            *this, e,
            "cimxmlpa::EnumerateInstanceNamesOperation::EnumerateInstanceNamesOperation");
    }
}

EnumerateInstanceNamesOperation::~EnumerateInstanceNamesOperation() {}

void EnumerateInstanceNamesOperation::setErrorCode(int code)
{
    WexaEnumerateInstanceNamesOperationBase::setErrorCode(
        IntrinsicOperationSupport::keepStatus(code, {1, 2, 3, 4, 5, 7}));
}

bool EnumerateInstanceNamesOperation::isValid() const
{
    return getErrorCode() == 0;
}

void EnumerateInstanceNamesOperation::writeResponse(WXNGenericHTTPOStream& httpStream)
{
    CIMXMLStream ostr(httpStream);
    IntrinsicOperationSupport::writeResults(
        ostr, *this, response->waitForResponse(), "EnumerateInstanceNamesOperation",
        [](CIMXMLStream& out, const WXNSmrPtr<IWexaInstanceName>& name) {
            CIMXMLUtil::streamInstanceName(out, *name, true, false);
        });
    ostr.flushOut();
}

}  // namespace cimxmlpa
