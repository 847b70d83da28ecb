#include "CreateInstanceOperation.h"

#include "AdapterUtils.h"
#include "CIMXMLUtil.h"
#include "DeclaredTyping.h"
#include "IWexaObject.h"
#include "IWexaValue.h"
#include "WXNCIMParamValue.h"
#include "WXNCIMStrings.h"
#include "CIMXMLStream.h"
#include "WXNGenericHTTPOStream.h"

namespace cimxmlpa {

namespace {

const char* const kReadSource = "cimxmlpa::CreateInstanceOperation::setRequestInstance";
const char* const kWriteSource = "cimxmlpa::CreateInstanceOperation::writeResponse";

}  // namespace

ParamNameSetPtr CreateInstanceOperation::reqParamSet(CreateInstanceOperation::buildReqParamSet());
ParamNameSetPtr CreateInstanceOperation::optParamSet(CreateInstanceOperation::buildOptParamSet());

ParamNameSet* CreateInstanceOperation::buildReqParamSet()
{
    return IntrinsicOperationSupport::newParamNameSet({WXNCIMStrings::NEWINSTANCE});
}

ParamNameSet* CreateInstanceOperation::buildOptParamSet()
{
    return IntrinsicOperationSupport::newParamNameSet({});
}

CreateInstanceOperation::CreateInstanceOperation(
    IWexaOperationHandlerContext* context, WXNSmrPtr<WXNCIMMethodCall>& call,
    const WXNSmrPtr<qumo::security::ISecurityToken>& token)
    : WexaCreateInstanceOperationBase(context)
{
    setAuthorization(token);
    setRequestInstance(call);
}

CreateInstanceOperation::~CreateInstanceOperation() {}

void CreateInstanceOperation::setRequestInstance(WXNSmrPtr<WXNCIMMethodCall>& call)
{
    try {
        if (!IntrinsicOperationSupport::beginReading(*this, call, *reqParamSet, *optParamSet))
            return;
        const WXNSmrPtr<WXNCIMParamValue> param =
            call->getParameterByName(WXNCIMStrings::NEWINSTANCE);
        if (param.IsNull()) {
            AdapterUtils::log(kReadSource, "Invalid parameter.", WexaTraceLog::WEXA_ERROR);
            setErrorCode(4);
            return;
        }
        const WXNSmrPtr<IWexaValue> value = param->getValue();
        if (value.IsNull()) {
            AdapterUtils::log(kReadSource, "Invalid parameter value.", WexaTraceLog::WEXA_ERROR);
            setErrorCode(4);
            return;
        }
        // A value that holds no instance fails here and is answered as 1.
        const WXNSmrPtr<IWexaObject> newInstance = value->getObject();
        AdapterUtils::log(kReadSource, newInstance->getClassName(),
                          WexaTraceLog::WEXA_INFORMATION);
        const WXNSmrPtr<IWexaObject> checked = DeclaredTyping::checkedInstance(
            *this, getOperationHandlerContext(), newInstance, kReadSource);
        if (checked.IsNull())
            return;
        setInstance(checked);
        setClassName(newInstance->getClassName());
    } catch (const WexaBaseException& e) {
        IntrinsicOperationSupport::recordCaught(*this, e, kReadSource);
    }
}

void CreateInstanceOperation::setErrorCode(int code)
{
    WexaCreateInstanceOperationBase::setErrorCode(
        IntrinsicOperationSupport::keepStatus(code, {1, 2, 3, 4, 5, 7, 11}));
}

bool CreateInstanceOperation::isValid() const
{
    return getErrorCode() == 0;
}

void CreateInstanceOperation::writeResponse(WXNGenericHTTPOStream& httpStream)
{
    CIMXMLStream ostr(httpStream);
    IntrinsicOperationSupport::writeResponseStart(ostr, getOperationName());
    if (getErrorCode() == 0 && instanceName.IsNull()) {
        AdapterUtils::log(kWriteSource,
                          "CIMOM returned CIM_SUCCESS but failed to provide instanceName",
                          WexaTraceLog::WEXA_ERROR);
        setErrorCode(1);
    }
    if (getErrorCode() != 0) {
        IntrinsicOperationSupport::writeError(ostr, *this);
    } else {
        ostr << "<IRETURNVALUE>";
        CIMXMLUtil::streamInstanceName(ostr, *instanceName, true, false);
        ostr << "</IRETURNVALUE>";
    }
    IntrinsicOperationSupport::writeResponseEnd(ostr);
    ostr.flushOut();
}

}  // namespace cimxmlpa
