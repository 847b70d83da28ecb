#include "CreateModifyUtils.h"

#include <sstream>

#include "CIMOMException.h"
#include "CWSManFaultCode.h"
#include "CWexaInstanceName.h"
#include "CWexaProperty.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "IWexaClass.h"
#include "IWexaNameSpacePath.h"
#include "IWexaRepository.h"
#include "MessageContext.h"
#include "SOAPDefinitions.h"
#include "SOAPEnvelope.h"
#include "WSAddressingEPR.h"
#include "WSManCimInfo.h"
#include "WexaProviderPluginManager.h"

namespace {

const char* const MISSING_VALUES = "http://schemas.dmtf.org/wbem/wsman/1/wsman/faultDetail/MissingValues";
const char* const INVALID_VALUE = "http://schemas.dmtf.org/wbem/wsman/1/wsman/faultDetail/InvalidValue";
const char* const INVALID_NAMESPACE = "http://schemas.dmtf.org/wbem/wsman/1/wsman/faultDetail/InvalidNamespace";
const char* const INVALID_VALUES = "http://schemas.dmtf.org/wbem/wsman/1/wsman/faultDetail/InvalidValues";

SOAPString toSoap(const WXNString& text)
{
    return text.isNull() ? SOAPString() : SOAPString(text.data(), text.length());
}

// The property definition of exactly that name, inherited ones included.
const qumo::IPropertyDef* exactPropertyDef(const WXNSmrPtr<IWexaClass>& cls, const WXNString& name)
{
    const qumo::IPropertyDef* def = cls->findPropertyDef(name, true);
    return def != nullptr && def->getName().equals(name) ? def : nullptr;
}

bool hasOwnQualifier(const qumo::IPropertyDef* def, const char* name)
{
    return def != nullptr && def->findQualifier(name, false) != nullptr;
}

// Whether the reference was written inside this very element: as its
// content, or as its "EndpointReference" child.
bool eprBelongsTo(const WXNSmrPtr<WSAddressingEPR>& epr, const WXNSmrPtr<SOAPElement>& element)
{
    WXNSmrPtr<SOAPElement> root = epr->getEPRRoot();
    if (root.IsNull())
        return false;
    return root.Get() == element.Get() || root->getParent() == element.Get();
}

}  // namespace

WSManUtil::PropertyListPtr CreateModifyUtils::bodyInstanceSetToPropertyList(const WXNString& cimNamespace,
                                                                           const WXNString& className,
                                                                           const WXNSmrPtr<SOAPMessage>& message,
                                                                           const WXNSmrPtr<WSManagementInfo>& wsmaninfo)
{
    WSManUtil::PropertyListPtr properties(new WSManUtil::PropertyList());
    try {
        WXNSmrPtr<SOAPElement> body = makeDynCast<SOAPElement>(message->getEnvelope()->getBody());
        WexaProviderPluginManager* manager = WexaProviderPluginManager::getWexaProviderPluginManager();
        if (manager == nullptr)
            sendException(message, "pluginManager is NULL", WSMAN_FAULT_INTERNAL_ERROR, "", 4);
        WXNSmrPtr<IWexaRepository> repo = manager->getRepository();
        if (repo.IsNull())
            sendException(message, "repository is NULL", WSMAN_FAULT_INTERNAL_ERROR, "", 4);
        WXNSmrPtr<IWexaClass> cls = repo->getClass(cimNamespace, className);

        size_t children = 0;
        WXNSmrPtr<SOAPElement> instance;
        for (const WXNSmrPtr<SOAPElement>& child : body->getChildElementVectorReference()) {
            if (child.IsNull())
                continue;
            ++children;
            instance = child;
        }
        if (children != 1)
            sendException(message, "Body must have only the class instance's attributes to be modified",
                          WXF_FAULT_INVALID_REPRESENTATION, MISSING_VALUES, 3);
        if (instance->getQname().IsNull())
            sendException(message, "Invalid instance tag", WXF_FAULT_INVALID_REPRESENTATION, INVALID_VALUE, 3);
        SOAPStringPtr instanceUri = instance->getQname()->getUri();
        if (instanceUri.IsNull() || instanceUri->empty())
            sendException(message, "Invalid instance QName", WXF_FAULT_INVALID_REPRESENTATION, INVALID_VALUE, 3);
        SOAPStringPtr resourceUri = wsmaninfo.IsNull() ? SOAPStringPtr() : wsmaninfo->getResourceURIText();
        // The class's own reply namespace is accepted too: a client sends
        // back the representation this service wrote, whatever prefix its
        // ResourceURI used.
        if (!resourceUri.IsNull() && *resourceUri != *instanceUri &&
            *instanceUri != WSManUtil::getResourceUri(WXNString(""), wsmaninfo->getTargetCIMClass().IsNull()
                                                                         ? WXNString("")
                                                                         : WSManUtil::soapStringPtrToWXNString(
                                                                               wsmaninfo->getTargetCIMClass())))
            sendException(message, "Instance namespace must match ResourceURI", WXF_FAULT_INVALID_REPRESENTATION,
                          INVALID_VALUE, 3);

        WXNSmrPtr<WSManUtil::ValueList> arrayValues(new WSManUtil::ValueList());
        WXNSmrPtr<IWexaType> arrayType;
        WXNString arrayName("");
        // Closes the pending array into the result.
        auto emitArray = [&]() {
            properties->append(WXNSmrPtr<IWexaProperty>(
                new CWexaProperty(arrayName, WXNSmrPtr<IWexaValue>(new CWexaValue(arrayValues, arrayType)), false)));
            arrayValues = WXNSmrPtr<WSManUtil::ValueList>(new WSManUtil::ValueList());
            arrayType = WXNSmrPtr<IWexaType>();
        };
        for (const WXNSmrPtr<SOAPElement>& child : instance->getChildElementVectorReference()) {
            if (child.IsNull() || child->getQname().IsNull() || child->getQname()->getLocalName().IsNull())
                continue;
            const WXNString name = WSManUtil::soapStringPtrToWXNString(child->getQname()->getLocalName());
            const qumo::IPropertyDef* def = exactPropertyDef(cls, name);
            if (def == nullptr)
                sendException(message, "No property named '" + toSoap(name) + "'", WXF_FAULT_INVALID_REPRESENTATION,
                              MISSING_VALUES, 3);
            WXNSmrPtr<IWexaType> type = getTypeParameter(def, name);
            const std::size_t index =
                type->isArray() ? WSManUtil::arrayIndex(arrayValues, arrayName, name) : CIMValueText::whole;
            WXNSmrPtr<IWexaValue> value = getValueFromProperty(repo, name, cls, message, child, index);
            if (!type->isArray()) {
                if (WSManUtil::isArrayFinished(arrayValues, arrayName, name))
                    emitArray();
                if (!value.IsNull())
                    properties->append(WXNSmrPtr<IWexaProperty>(new CWexaProperty(name, value, false)));
                continue;
            }
            // The element type is recorded when an array starts, so an
            // array right after another keeps its own type.
            if (WSManUtil::isArrayFinished(arrayValues, arrayName, name))
                emitArray();
            if (arrayType.IsNull())
                arrayType = WXNSmrPtr<IWexaType>(new CWexaType(*type));
            arrayValues->append(value);
            arrayName = name;
        }
        if (!arrayValues->isEmpty())
            emitArray();
    } catch (const CIMOMException& e) {
        std::ostringstream reason;
        e << reason;
        std::string prefix;
        std::string ns;
        const int status = e.getCode();
        throw WSManUtil::createException(
            message, CWSManFaultCode::getSubcodeValue(WSManUtil::cimStatusToWSManFault(status), prefix, ns), 3,
            reason.str(), SOAPDefinitions::SOAP_LOCALE_US, status == 3 ? INVALID_NAMESPACE : INVALID_VALUES, prefix,
            ns);
    }
    return properties;
}

WXNSmrPtr<IWexaValue> CreateModifyUtils::getValueFromProperty(const WXNSmrPtr<IWexaRepository>& repo,
                                                              const WXNString& propertyName,
                                                              const WXNSmrPtr<IWexaClass>& cls,
                                                              const WXNSmrPtr<SOAPMessage>& message,
                                                              const WXNSmrPtr<SOAPElement>& element, std::size_t index)
{
    WXNSmrPtr<IWexaValue> value;
    const qumo::IPropertyDef* def = exactPropertyDef(cls, propertyName);
    if (def == nullptr)
        return value;
    const IWexaType& type = def->getType();
    // A NULL keeps its place in an array: xsi:nil, not an empty text.
    SOAPString nilRefused;
    value = WSManUtil::nilValue(*element, type, isEmbeddedInstance(def, type), "Property", propertyName, nilRefused);
    if (!nilRefused.empty())
        sendException(message, nilRefused, WXF_FAULT_INVALID_REPRESENTATION, INVALID_VALUE, 3);
    if (!value.IsNull())
        return value;
    if (isEmbeddedInstance(def, type)) {
        SOAPString refused;
        WXNSmrPtr<IWexaObject> object =
            WSManUtil::extractEmbeddedInstance(cls->getNamespace(), repo, element, &refused);
        if (!refused.empty())
            sendException(message, refused, WXF_FAULT_INVALID_REPRESENTATION, INVALID_VALUE, 3);
        return WXNSmrPtr<IWexaValue>(new CWexaValue(object));
    }
    if (isReference(def, type)) {
        WXNSmrPtr<MessageContext> context = WSManUtil::getMessageContext(message);
        WXNSmrPtr<WSManCimInfo> cim = context.IsNull() ? WXNSmrPtr<WSManCimInfo>() : context->getWSManCimInfo();
        if (cim.IsNull())
            return value;
        // Each element takes the reference written inside it, so every
        // element of a reference array keeps its own.
        for (const WXNSmrPtr<WSAddressingEPR>& epr : cim->getPropertyEPRVector()) {
            if (epr.IsNull() || !isEPRNameEquals(epr, element) || !eprBelongsTo(epr, element))
                continue;
            value = WXNSmrPtr<IWexaValue>(new CWexaValue(WXNSmrPtr<IWexaInstanceName>(
                new CWexaInstanceName(WSManUtil::getEPRResourceURI(epr, message),
                                      WSManUtil::eprSelectoSetToPropertyList(epr, message),
                                      WXNSmrPtr<IWexaNameSpacePath>()))));
        }
        return value;
    }
    if (type.isAtomic()) {
        // Refused in words: the class library's text carries its own codes,
        // which say nothing to a client.
        SOAPString refused;
        value = WSManUtil::readAtomicElement(element, type, "Property", propertyName, refused, nullptr, index);
        if (value.IsNull())
            sendException(message, refused, WXF_FAULT_INVALID_REPRESENTATION, INVALID_VALUE, 3);
    }
    return value;
}

WXNSmrPtr<IWexaType> CreateModifyUtils::getTypeParameter(const qumo::IPropertyDef* propertyDef,
                                                         const WXNString& paramName) const
{
    const IWexaType& type = propertyDef->getType();
    if (isArrayEmbeddedInstances(propertyDef, type))
        return WXNSmrPtr<IWexaType>(new CWexaType(paramName, false, false, true, false, true));
    if (isArrayOfReferences(propertyDef, type))
        return WXNSmrPtr<IWexaType>(new CWexaType(paramName, false, true, true, false, false));
    return WXNSmrPtr<IWexaType>(new CWexaType(type));
}

bool CreateModifyUtils::isReference(const qumo::IPropertyDef* propertyDef, const IWexaType& ptype) const
{
    return hasOwnQualifier(propertyDef, "VANTOR_ObjectRef") || hasOwnQualifier(propertyDef, "Reference") ||
           ptype.isReference();
}

bool CreateModifyUtils::isArrayOfReferences(const qumo::IPropertyDef* propertyDef, const IWexaType& ptype) const
{
    return isReference(propertyDef, ptype) && ptype.isArray();
}

bool CreateModifyUtils::isEmbeddedInstance(const qumo::IPropertyDef* propertyDef, const IWexaType&) const
{
    return hasOwnQualifier(propertyDef, "EmbeddedInstance");
}

bool CreateModifyUtils::isArrayEmbeddedInstances(const qumo::IPropertyDef* propertyDef, const IWexaType& ptype) const
{
    return isEmbeddedInstance(propertyDef, ptype) && ptype.isArray();
}

bool CreateModifyUtils::isEPRNameEquals(const WXNSmrPtr<WSAddressingEPR>& epr,
                                        const WXNSmrPtr<SOAPElement>& element) const
{
    if (element.IsNull() || element->getQname().IsNull() || element->getQname()->getLocalName().IsNull())
        return false;
    if (epr.IsNull())
        return false;
    WXNSmrPtr<SOAPElement> root = epr->getEPRRoot();
    if (root.IsNull() || root->getQname().IsNull() || root->getQname()->getLocalName().IsNull())
        return false;
    const SOAPElement* named = root.Get();
    if (root->getQname()->localNameRef() == "EndpointReference" && root->getParent() != nullptr)
        named = root->getParent();
    if (named->getQname().IsNull() || named->getQname()->getLocalName().IsNull())
        return false;
    return named->getQname()->localNameRef() == element->getQname()->localNameRef();
}

void CreateModifyUtils::sendException(const WXNSmrPtr<SOAPMessage>& soapMessage, const SOAPString& msg,
                                      WSManFaultCode faultCode, const SOAPString& detailUri, int senderReciever)
{
    std::string prefix;
    std::string ns;
    const std::string subcode = CWSManFaultCode::getSubcodeValue(faultCode, prefix, ns);
    throw SOAPException(WSManUtil::createException(soapMessage, subcode, senderReciever, msg,
                                                   SOAPDefinitions::SOAP_LOCALE_US, detailUri, prefix, ns));
}
