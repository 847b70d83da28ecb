#include "SetPropertyOperation.h"

#include "AdapterUtils.h"
#include "CIMUtil.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "PropertyOperationSupport.h"
#include "WXNCIMParamValue.h"
#include "WXNCIMStrings.h"
#include "WXNXMLError.h"

namespace cimxmlpa {

namespace {

const char* const kReadSource = "cimxmlpa::SetPropertyOperation::setRequestParameters";

typedef WXNValSlist<WXNSmrPtr<IWexaValue> > ValueList;

// Each element's INSTANCE text parsed into an object; false when an element
// is null, unassigned or not parseable.
bool parseElements(const ValueList& elements, ValueList& parsed)
{
    for (WXNValSlistIterator<WXNSmrPtr<IWexaValue> > it(elements); it();) {
        const WXNSmrPtr<IWexaValue>& element = it.key();
        if (element.IsNull() || !element->isAssigned())
            return false;
        try {
            parsed.append(CIMUtil::parseEmbeddedInstance(element->getAsString()));
        } catch (const WXNXMLError&) {
            return false;
        }
    }
    return true;
}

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
        if (!value->isAssigned() ||
            !CIMUtil::isEmbeddedQualified(getNameSpace(), getClassName(), property)) {
            setPropertyValue(value);
            return;
        }
        WXNSmrPtr<IWexaValue> converted;
        if (!embeddedValue(value, converted)) {
            AdapterUtils::log(kReadSource,
                              "Error parsing EmbeddedInstance/EmbeddedObject property \"" +
                                  property + "\"",
                              WexaTraceLog::WEXA_ERROR);
            setErrorCode(4);
            return;
        }
        setPropertyValue(converted);
    } catch (const WexaBaseException& e) {
        IntrinsicOperationSupport::recordCaught(*this, e, kReadSource);
    }
}

bool SetPropertyOperation::embeddedValue(const WXNSmrPtr<IWexaValue>& value,
                                         WXNSmrPtr<IWexaValue>& converted)
{
    const WXNSmrPtr<IWexaType> type = value->getType();
    if (type.IsNull() || !type->isArray()) {
        try {
            converted = CIMUtil::parseEmbeddedInstance(value->getAsString());
            return true;
        } catch (const WXNXMLError&) {
            return false;
        }
    }
    WXNSmrPtr<ValueList> parsed(new ValueList());
    const WXNSmrPtr<ValueList> elements = value->getArray();
    if (!elements.IsNull() && !parseElements(*elements, *parsed))
        return false;
    const WXNSmrPtr<IWexaType> objectArray(
        new CWexaType("object", false, false, true, false, true));
    converted = WXNSmrPtr<IWexaValue>(new CWexaValue(parsed, objectArray));
    return true;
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
