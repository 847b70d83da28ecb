#include "EnumerateQualifiersOperation.h"

#include "AdapterUtils.h"
#include "CIMXMLStream.h"
#include "CIMXMLUtil.h"
#include "WXNGenericHTTPOStream.h"

namespace cimxmlpa {

namespace {

const char* const kReadSource = "cimxmlpa::EnumerateQualifiersOperation::setRequest";
const char* const kWriteSource = "cimxmlpa::EnumerateQualifiersOperation::writeResponse";

}  // namespace

ParamNameSetPtr EnumerateQualifiersOperation::reqParamSet(
    EnumerateQualifiersOperation::buildReqParamSet());
ParamNameSetPtr EnumerateQualifiersOperation::optParamSet(
    EnumerateQualifiersOperation::buildOptParamSet());

ParamNameSet* EnumerateQualifiersOperation::buildReqParamSet()
{
    return IntrinsicOperationSupport::newParamNameSet({});
}

ParamNameSet* EnumerateQualifiersOperation::buildOptParamSet()
{
    return IntrinsicOperationSupport::newParamNameSet({});
}

EnumerateQualifiersOperation::EnumerateQualifiersOperation(
    IWexaOperationHandlerContext* context, WXNSmrPtr<WXNCIMMethodCall>& call,
    const WXNSmrPtr<qumo::security::ISecurityToken>& token)
    : WexaEnumerateQualifiersOperationBase(context)
{
    setAuthorization(token);
    setRequest(call);
}

EnumerateQualifiersOperation::~EnumerateQualifiersOperation() {}

// Both sets are empty: any parameter at all fails the name check.
void EnumerateQualifiersOperation::setRequest(WXNSmrPtr<WXNCIMMethodCall>& call)
{
    try {
        IntrinsicOperationSupport::beginReading(*this, call, *reqParamSet, *optParamSet);
    } catch (const WexaBaseException& e) {
        IntrinsicOperationSupport::recordCaught(*this, e, kReadSource);
    }
}

void EnumerateQualifiersOperation::setErrorCode(int code)
{
    WexaEnumerateQualifiersOperationBase::setErrorCode(
        IntrinsicOperationSupport::keepStatus(code, {1, 2, 3, 4, 7}));
}

bool EnumerateQualifiersOperation::isValid() const
{
    return getErrorCode() == 0;
}

void EnumerateQualifiersOperation::writeResponse(WXNGenericHTTPOStream& httpStream)
{
    CIMXMLStream ostr(httpStream);
    IntrinsicOperationSupport::writeResponseStart(ostr, getOperationName());
    const QualifierList definitions = getQualifierList();
    if (getErrorCode() == 0 && definitions.IsNull()) {
        setErrorCode(1);
        AdapterUtils::log(kWriteSource,
                          "CIMOM returned CIM_SUCCESS but failed to supply any QualifierDefs",
                          WexaTraceLog::WEXA_ERROR);
    }
    if (getErrorCode() != 0) {
        IntrinsicOperationSupport::writeError(ostr, *this);
    } else {
        ostr << "<IRETURNVALUE>";
        for (const qumo::IQualifierDef* definition : *definitions)
            CIMXMLUtil::streamQualifierDef(ostr, definition);
        ostr << "</IRETURNVALUE>";
    }
    IntrinsicOperationSupport::writeResponseEnd(ostr);
    ostr.flushOut();
}

}  // namespace cimxmlpa
