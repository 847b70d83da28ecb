#include "SetPropertyOperation.h"

#include "AdapterUtils.h"
#include "DeclaredTyping.h"
#include "PropertyOperationSupport.h"
#include "WXNCIMParamValue.h"
#include "WXNCIMStrings.h"

namespace cimxmlpa {

namespace {

const char* const kReadSource = "cimxmlpa::SetPropertyOperation::setRequestParameters";

}  // namespace

ParamNameSetPtr SetPropertyOperation::reqParamSet(SetPropertyOperation::buildReqParamSet());
ParamNameSetPtr SetPropertyOperation::optParamSet(SetPropertyOperation::buildOptParamSet());

ParamNameSet* SetPropertyOperation::buildReqParamSet()
{
    return IntrinsicOperationSupport::newParamNameSet(
        {WXNCIMStrings::INSTANCENAME, WXNCIMStrings::PROPERTYNAME});
}

ParamNameSet* SetPropertyOperation::buildOptParamSet()
{
    return IntrinsicOperationSupport::newParamNameSet({WXNCIMStrings::NEWVALUE});
}

SetPropertyOperation::SetPropertyOperation(IWexaOperationHandlerContext* context,
                                           WXNSmrPtr<WXNCIMMethodCall>& call,
                                           const WXNSmrPtr<qumo::security::ISecurityToken>& token)
    : WexaSetPropertyOperationBase(context)
{
    setAuthorization(token);
    setRequestParameters(call);
}

SetPropertyOperation::~SetPropertyOperation() {}

void SetPropertyOperation::setRequestParameters(WXNSmrPtr<WXNCIMMethodCall>& call)
{
    try {
        if (!PropertyOperationSupport::readTarget(*this, call, *reqParamSet, *optParamSet,
                                                  kReadSource,
                                                  "Missing InstanceName or PropertyName",
                                                  WexaTraceLog::WEXA_TRACE))
            return;
        const WXNString property = getPropertyName();
        const WXNSmrPtr<WXNCIMParamValue> newValue =
            call->getParameterByName(WXNCIMStrings::NEWVALUE);
        if (newValue.IsNull() || newValue->getValue().IsNull())
            return;
        const WXNSmrPtr<IWexaValue> value = newValue->getValue();
        const WXNSmrPtr<IWexaClass> cimClass = DeclaredTyping::findClass(
            getOperationHandlerContext(), getNameSpace(), getClassName());
        const qumo::IPropertyDef* declared =
            cimClass.IsNull() ? nullptr : DeclaredTyping::findProperty(*cimClass, property);
        // A property the class does not declare is the provider's to refuse.
        if (declared == nullptr) {
            setPropertyValue(value);
            return;
        }
        DeclaredTyping::Refusal refusal;
        const WXNSmrPtr<IWexaValue> typed = DeclaredTyping::toDeclared(value, *declared, &refusal);
        if (typed.IsNull()) {
            const WXNString text = DeclaredTyping::refusalText("Property", *declared, value, refusal);
            AdapterUtils::log(kReadSource, text, WexaTraceLog::WEXA_ERROR);
            setErrorContext(CIMOMException(kReadSource, text, 4));
            return;
        }
        setPropertyValue(typed);
    } catch (const WexaBaseException& e) {
        IntrinsicOperationSupport::recordCaught(*this, e, kReadSource);
    }
}

void SetPropertyOperation::setErrorCode(int code)
{
    WexaSetPropertyOperationBase::setErrorCode(
        IntrinsicOperationSupport::keepStatus(code, {1, 2, 3, 4, 5, 6, 7, 12, 13}));
}

bool SetPropertyOperation::isValid() const
{
    return getErrorCode() == 0;
}

void SetPropertyOperation::writeResponse(WXNGenericHTTPOStream& httpStream)
{
    IntrinsicOperationSupport::writeEmptyResponse(httpStream, *this);
}

}  // namespace cimxmlpa
