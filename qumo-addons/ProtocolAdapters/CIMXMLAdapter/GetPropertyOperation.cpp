#include "GetPropertyOperation.h"

#include "CIMXMLStream.h"
#include "CIMXMLUtil.h"
#include "IWexaValue.h"
#include "PropertyOperationSupport.h"
#include "WXNCIMStrings.h"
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
        PropertyOperationSupport::readTarget(*this, call, *reqParamSet, *optParamSet, kReadSource,
                                             "Missing required parameter",
                                             WexaTraceLog::WEXA_INFORMATION);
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
