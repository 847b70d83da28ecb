#include "ModifyInstanceOperation.h"

#include "AdapterUtils.h"
#include "CIMXMLUtil.h"
#include "DeclaredTyping.h"
#include "IWexaObject.h"
#include "IWexaType.h"
#include "IWexaValue.h"
#include "WXNCIMParamValue.h"
#include "WXNCIMStrings.h"

namespace cimxmlpa {

namespace {

const char* const kReadSource = "cimxmlpa::ModifyInstanceOperation::setRequestParameters";

// The instance an object-typed value holds; null for anything else.
WXNSmrPtr<IWexaObject> instanceOf(const WXNSmrPtr<WXNCIMParamValue>& param)
{
    if (param.IsNull())
        return WXNSmrPtr<IWexaObject>();
    const WXNSmrPtr<IWexaValue> value = param->getValue();
    if (value.IsNull())
        return WXNSmrPtr<IWexaObject>();
    const WXNSmrPtr<IWexaType> type = value->getType();
    if (type.IsNull() || !type->isObject())
        return WXNSmrPtr<IWexaObject>();
    return value->getObject();
}

}  // namespace

ParamNameSetPtr ModifyInstanceOperation::reqParamSet(ModifyInstanceOperation::buildReqParamSet());
ParamNameSetPtr ModifyInstanceOperation::optParamSet(ModifyInstanceOperation::buildOptParamSet());

ParamNameSet* ModifyInstanceOperation::buildReqParamSet()
{
    return IntrinsicOperationSupport::newParamNameSet({WXNCIMStrings::MODIFIEDINSTANCE});
}

ParamNameSet* ModifyInstanceOperation::buildOptParamSet()
{
    return IntrinsicOperationSupport::newParamNameSet(
        {WXNCIMStrings::PROPERTYLIST, WXNCIMStrings::INCLUDEQUALIFIERS});
}

ModifyInstanceOperation::ModifyInstanceOperation(
    IWexaOperationHandlerContext* context, WXNSmrPtr<WXNCIMMethodCall>& call,
    const WXNSmrPtr<qumo::security::ISecurityToken>& token)
    : WexaModifyInstanceOperationBase(context)
{
    setAuthorization(token);
    setRequestParameters(call);
}

ModifyInstanceOperation::~ModifyInstanceOperation() {}

void ModifyInstanceOperation::setRequestParameters(WXNSmrPtr<WXNCIMMethodCall>& call)
{
    try {
        if (!IntrinsicOperationSupport::beginReading(*this, call, *reqParamSet, *optParamSet))
            return;
        const WXNSmrPtr<IWexaObject> modified =
            instanceOf(call->getParameterByName(WXNCIMStrings::MODIFIEDINSTANCE));
        if (modified.IsNull()) {
            AdapterUtils::log(kReadSource, "ModfiedInstance parameter is missing",
                              WexaTraceLog::WEXA_ERROR);
            setErrorCode(4);
            return;
        }
        AdapterUtils::log(kReadSource, modified->getClassName(), WexaTraceLog::WEXA_TRACE);
        const WXNSmrPtr<IWexaObject> checked = DeclaredTyping::checkedInstance(
            *this, getOperationHandlerContext(), modified, kReadSource);
        if (checked.IsNull())
            return;
        setInstance(checked);
        setClassName(modified->getClassName());
        setInstanceName(modified->getInstanceName());
        const WXNSmrPtr<WXNValSlist<WXNString> > properties =
            IntrinsicOperationSupport::readPropertyList(*call);
        if (!properties.IsNull())
            setPropertyList(properties);
        // Taken and read, and of no effect on a change.
        IntrinsicOperationSupport::readUnusedFlags(
            *this, *call, {{WXNCIMStrings::INCLUDEQUALIFIERS, "includeQualifiers"}}, kReadSource);
    } catch (const WexaBaseException& e) {
        IntrinsicOperationSupport::recordCaught(*this, e, kReadSource);
    }
}

void ModifyInstanceOperation::setErrorCode(int code)
{
    WexaModifyInstanceOperationBase::setErrorCode(
        IntrinsicOperationSupport::keepStatus(code, {1, 2, 3, 4, 5, 6, 7}));
}

bool ModifyInstanceOperation::isValid() const
{
    return getErrorCode() == 0;
}

void ModifyInstanceOperation::writeResponse(WXNGenericHTTPOStream& httpStream)
{
    IntrinsicOperationSupport::writeEmptyResponse(httpStream, *this);
}

}  // namespace cimxmlpa
