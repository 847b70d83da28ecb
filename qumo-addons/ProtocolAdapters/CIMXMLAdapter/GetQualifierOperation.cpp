#include "GetQualifierOperation.h"

#include "AdapterUtils.h"
#include "CIMXMLStream.h"
#include "CIMXMLUtil.h"
#include "IWexaValue.h"
#include "WXNCIMParamValue.h"
#include "WXNCIMStrings.h"
#include "WXNGenericHTTPOStream.h"

namespace cimxmlpa {

namespace {

const char* const kReadSource = "cimxmlpa::GetQualifierOperation::setRequest";
const char* const kWriteSource = "cimxmlpa::GetQualifierOperation::writeResponse";

}  // namespace

ParamNameSetPtr GetQualifierOperation::reqParamSet(GetQualifierOperation::buildReqParamSet());
ParamNameSetPtr GetQualifierOperation::optParamSet(GetQualifierOperation::buildOptParamSet());

ParamNameSet* GetQualifierOperation::buildReqParamSet()
{
    return IntrinsicOperationSupport::newParamNameSet({WXNCIMStrings::QUALIFIERNAME});
}

ParamNameSet* GetQualifierOperation::buildOptParamSet()
{
    return IntrinsicOperationSupport::newParamNameSet({});
}

GetQualifierOperation::GetQualifierOperation(IWexaOperationHandlerContext* context,
                                             WXNSmrPtr<WXNCIMMethodCall>& call,
                                             const WXNSmrPtr<qumo::security::ISecurityToken>& token)
    : WexaGetQualifierOperationBase(context)
{
    setAuthorization(token);
    setRequest(call);
}

GetQualifierOperation::~GetQualifierOperation() {}

void GetQualifierOperation::setRequest(WXNSmrPtr<WXNCIMMethodCall>& call)
{
    try {
        if (!IntrinsicOperationSupport::beginReading(*this, call, *reqParamSet, *optParamSet))
            return;
        const WXNSmrPtr<WXNCIMParamValue> name =
            call->getParameterByName(WXNCIMStrings::QUALIFIERNAME);
        if (name.IsNull() || name->getValue().IsNull()) {
            AdapterUtils::log(kReadSource, "Missing QualifierName parameter.",
                              WexaTraceLog::WEXA_ERROR);
            setErrorCode(4);
            return;
        }
        // The handler finds the definition whatever the letter case.
        setQualifierName(name->getValue()->getAsString());
    } catch (const WexaBaseException& e) {
        IntrinsicOperationSupport::recordCaught(*this, e, kReadSource);
    }
}

void GetQualifierOperation::setErrorCode(int code)
{
    WexaGetQualifierOperationBase::setErrorCode(
        IntrinsicOperationSupport::keepStatus(code, {1, 2, 3, 4, 6, 7}));
}

bool GetQualifierOperation::isValid() const
{
    return getErrorCode() == 0;
}

void GetQualifierOperation::writeResponse(WXNGenericHTTPOStream& httpStream)
{
    CIMXMLStream ostr(httpStream);
    IntrinsicOperationSupport::writeResponseStart(ostr, getOperationName());
    const qumo::IQualifierDef* const definition = getQualifierDef();
    if (getErrorCode() == 0 && definition == nullptr) {
        setErrorCode(1);
        AdapterUtils::log(kWriteSource,
                          "CIMOM returned CIM_SUCCESS but failed to supply any QualifierDef",
                          WexaTraceLog::WEXA_ERROR);
    }
    if (getErrorCode() != 0) {
        IntrinsicOperationSupport::writeError(ostr, *this);
    } else {
        ostr << "<IRETURNVALUE>";
        CIMXMLUtil::streamQualifierDef(ostr, definition);
        ostr << "</IRETURNVALUE>";
    }
    IntrinsicOperationSupport::writeResponseEnd(ostr);
    ostr.flushOut();
}

}  // namespace cimxmlpa
