// CreateModifyUtils: turns the instance element of a WS-Transfer Create or
// Put body into the ordered CIM property list of the target class, typing
// each property element by the class metadata of the provider manager's
// repository. Its fault routine also serves Invoke.
//
// Stateless: callers make a local value for one conversion. Faults leave as
// SOAPException; nothing is returned half converted.
#ifndef WSMAN_CREATE_MODIFY_UTILS_H
#define WSMAN_CREATE_MODIFY_UTILS_H

#include "IPropertyDef.h"
#include "SOAPMessage.h"
#include "WSManFaultCode.h"
#include "WSManUtil.h"
#include "WSManagementInfo.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

class IWexaClass;
class IWexaRepository;
class IWexaType;
class IWexaValue;
class WSAddressingEPR;

class CreateModifyUtils {
public:
    WSManUtil::PropertyListPtr bodyInstanceSetToPropertyList(const WXNString& cimNamespace, const WXNString& className,
                                                             const WXNSmrPtr<SOAPMessage>& message,
                                                             const WXNSmrPtr<WSManagementInfo>& wsmaninfo);
    // index: the element's place in its array (CIMValueText::whole for a
    // single value), which a refusal names.
    WXNSmrPtr<IWexaValue> getValueFromProperty(const WXNSmrPtr<IWexaRepository>& repo, const WXNString& propertyName,
                                               const WXNSmrPtr<IWexaClass>& cls, const WXNSmrPtr<SOAPMessage>& message,
                                               const WXNSmrPtr<SOAPElement>& element, std::size_t index);
    WXNSmrPtr<IWexaType> getTypeParameter(const qumo::IPropertyDef* propertyDef, const WXNString& paramName) const;

    bool isReference(const qumo::IPropertyDef* propertyDef, const IWexaType& ptype) const;
    bool isArrayOfReferences(const qumo::IPropertyDef* propertyDef, const IWexaType& ptype) const;
    bool isEmbeddedInstance(const qumo::IPropertyDef* propertyDef, const IWexaType& ptype) const;
    bool isArrayEmbeddedInstances(const qumo::IPropertyDef* propertyDef, const IWexaType& ptype) const;
    // The reference's root, or the parent of a root named
    // "EndpointReference", has the element's local name.
    bool isEPRNameEquals(const WXNSmrPtr<WSAddressingEPR>& epr, const WXNSmrPtr<SOAPElement>& element) const;

    // Sender when senderReciever is 3, else Receiver.
    [[noreturn]] static void sendException(const WXNSmrPtr<SOAPMessage>& soapMessage, const SOAPString& msg,
                                           WSManFaultCode faultCode, const SOAPString& detailUri, int senderReciever);
};

#endif
