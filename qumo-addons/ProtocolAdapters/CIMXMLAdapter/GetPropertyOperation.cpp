#include "GetPropertyOperation.h"

#include "AdapterUtils.h"
#include "CIMXMLUtil.h"
#include "IWexaInstanceName.h"
#include "IWexaValue.h"
#include "WXNCIMStrings.h"
#include "CIMXMLStream.h"
#include "WXNGenericHTTPOStream.h"

namespace cimxmlpa {

namespace {

const char* const kReadSource = "cimxmlpa::GetPropertyOperation::setRequestParameters";

}  // namespace

ParamNameSetPtr GetPropertyOperation::reqParamSet(GetPropertyOperation::buildReqParamSet());
ParamNameSetPtr GetPropertyOperation::optParamSet(GetPropertyOperation::buildOptParamSet());

ParamNameSet* GetPropertyOperation::buildReqParamSet()
{
    return IntrinsicOperationSupport::newParamNameSet(
        {WXNCIMStrings::INSTANCENAME, WXNCIMStrings::PROPERTYNAME});
}

ParamNameSet* GetPropertyOperation::buildOptParamSet()
{
    return IntrinsicOperationSupport::newParamNameSet({});
}

GetPropertyOperation::GetPropertyOperation(IWexaOperationHandlerContext* context,
                                           WXNSmrPtr<WXNCIMMethodCall>& call,
                                           const WXNSmrPtr<qumo::security::ISecurityToken>& token)
    : WexaGetPropertyOperationBase(context)
{
    setAuthorization(token);
    setRequestParameters(call);
}

GetPropertyOperation::~GetPropertyOperation() {}

void GetPropertyOperation::setRequestParameters(WXNSmrPtr<WXNCIMMethodCall>& call)
{
    try {
        if (!IntrinsicOperationSupport::beginReading(*this, call, *reqParamSet, *optParamSet))
            return;
        const WXNString property = call->getParameterValueByName(WXNCIMStrings::PROPERTYNAME);
        const WXNSmrPtr<IWexaInstanceName> path =
            IntrinsicOperationSupport::readInstancePath(*call, WXNCIMStrings::INSTANCENAME);
        if (property.length() == 0 || path.IsNull()) {
            AdapterUtils::log(kReadSource, "Missing required parameter", WexaTraceLog::WEXA_ERROR);
            setErrorCode(4);
            return;
        }
        AdapterUtils::log(WXNString(kReadSource) + " InstanceName: ", path->toString(),
                          WexaTraceLog::WEXA_INFORMATION);
        AdapterUtils::log(WXNString(kReadSource) + " propertyName: ", property,
                          WexaTraceLog::WEXA_INFORMATION);
        setInstanceName(path);
        setPropertyName(property);
        setClassName(path->getClassname());
    } catch (const WexaBaseException& e) {
        IntrinsicOperationSupport::recordCaught(*this, e, kReadSource);
    }
}

void GetPropertyOperation::setErrorCode(int code)
{
    WexaGetPropertyOperationBase::setErrorCode(
        IntrinsicOperationSupport::keepStatus(code, {1, 2, 3, 4, 5, 6, 12}));
}

bool GetPropertyOperation::isValid() const
{
    return getErrorCode() == 0;
}

void GetPropertyOperation::writeResponse(WXNGenericHTTPOStream& httpStream)
{
    CIMXMLStream ostr(httpStream);
    IntrinsicOperationSupport::writeResponseStart(ostr, getOperationName());
    if (getErrorCode() != 0) {
        IntrinsicOperationSupport::writeError(ostr, *this);
    } else {
        ostr << "<IRETURNVALUE>";
        const WXNSmrPtr<IWexaValue> value = getPropertyValue();
        if (!value.IsNull())
            CIMXMLUtil::streamValue(ostr, *value, true, false, false, false);
        ostr << "</IRETURNVALUE>";
    }
    IntrinsicOperationSupport::writeResponseEnd(ostr);
    ostr.flushOut();
}

}  // namespace cimxmlpa
