#include "ReferenceNamesOperation.h"

#include "AdapterUtils.h"
#include "CIMXMLStream.h"
#include "CIMXMLUtil.h"
#include "IWexaInstanceName.h"
#include "WXNCIMStrings.h"
#include "WXNGenericHTTPOStream.h"

namespace cimxmlpa {

namespace {

const char* const kReadSource = "cimxmlpa::ReferenceNamesOperation::setRequest";

}  // namespace

ParamNameSetPtr ReferenceNamesOperation::reqParamSet(ReferenceNamesOperation::buildReqParamSet());
ParamNameSetPtr ReferenceNamesOperation::optParamSet(ReferenceNamesOperation::buildOptParamSet());

ParamNameSet* ReferenceNamesOperation::buildReqParamSet()
{
    return IntrinsicOperationSupport::newParamNameSet({WXNCIMStrings::OBJECTNAME});
}

ParamNameSet* ReferenceNamesOperation::buildOptParamSet()
{
    return IntrinsicOperationSupport::newParamNameSet(
        {WXNCIMStrings::RESULTCLASS, WXNCIMStrings::ROLE});
}

ReferenceNamesOperation::ReferenceNamesOperation(
    IWexaOperationHandlerContext* context, WXNSmrPtr<WXNCIMMethodCall>& call,
    const WXNSmrPtr<qumo::security::ISecurityToken>& token)
    : WexaReferenceNamesOperationBase(context, 0)
{
    setAuthorization(token);
    setRequest(call);
}

ReferenceNamesOperation::~ReferenceNamesOperation() {}

void ReferenceNamesOperation::setRequest(WXNSmrPtr<WXNCIMMethodCall>& call)
{
    typedef IntrinsicOperationSupport Support;
    try {
        if (!Support::beginReading(*this, call, *reqParamSet, *optParamSet))
            return;
        const WXNSmrPtr<IWexaInstanceName> source =
            Support::readInstancePath(*call, WXNCIMStrings::OBJECTNAME);
        if (source.IsNull()) {
            AdapterUtils::log(kReadSource, "Missing ObjectName parameter.",
                              WexaTraceLog::WEXA_ERROR);
            setErrorCode(4);
            return;
        }
        setSourceInstance(source);
        setClassName(source->getClassname());
        AdapterUtils::log(kReadSource, "ObjectName class: " + source->getClassname(),
                          WexaTraceLog::WEXA_TRACE);
        // Both filters are handed on as they are, the empty text included.
        const WXNString resultClass = call->getParameterValueByName(WXNCIMStrings::RESULTCLASS);
        setResultClass(resultClass);
        AdapterUtils::log(kReadSource, "ResultClass: " + resultClass, WexaTraceLog::WEXA_TRACE);
        const WXNString role = call->getParameterValueByName(WXNCIMStrings::ROLE);
        setRole(role);
        AdapterUtils::log(kReadSource, "Role: " + role, WexaTraceLog::WEXA_TRACE);
    } catch (const WexaBaseException& e) {
        Support::recordCaught(*this, e, kReadSource);
    }
}

void ReferenceNamesOperation::setErrorCode(int code)
{
    WexaReferenceNamesOperationBase::setErrorCode(
        IntrinsicOperationSupport::keepStatus(code == 6 ? 4 : code, {1, 2, 3, 4, 7}));
}

bool ReferenceNamesOperation::isValid() const
{
    return getErrorCode() == 0;
}

void ReferenceNamesOperation::writeResponse(WXNGenericHTTPOStream& httpStream)
{
    CIMXMLStream ostr(httpStream);
    IntrinsicOperationSupport::writeResults(
        ostr, *this, response->waitForResponse(), "ReferenceNamesOperation",
        [](CIMXMLStream& out, const WXNSmrPtr<IWexaInstanceName>& name) {
            CIMXMLUtil::streamObjectPath(out, *name, true);
        });
    ostr.flushOut();
}

}  // namespace cimxmlpa
