// WSManUtil: endpoint references of instance names in replies, in the
// client's own WS-Addressing and WS-Management prefixes. A reference value
// (a property, a parameter, ResourceCreated) is an endpoint reference
// itself: its element holds the Address and ReferenceParameters. Items of
// an enumeration, an instance's own reference and a selector's hold an
// EndpointReference element. A reference whose owner's class qualifies the
// property "Reference" is written as the text of its element (the printed
// EndpointReference) instead of as children.
#include "WSManUtil.h"

#include <sstream>

#include "CIMUtil.h"
#include "CIMValueText.h"
#include "CWexaObject.h"
#include "IWexaInstanceName.h"
#include "IWexaNameSpacePath.h"
#include "IWexaObject.h"
#include "IWexaProperty.h"
#include "IWexaType.h"
#include "IWexaValue.h"
#include "MessageContext.h"
#include "WSManConstants.h"

namespace {

const SOAPString& textOf(const SOAPStringPtr& text)
{
    static const SOAPString empty;
    return text.IsNull() ? empty : *text;
}

WXNSmrPtr<SOAPElement> appendChild(const WXNSmrPtr<SOAPElement>& parent, const SOAPString& localName,
                                   const SOAPString& prefix, const SOAPString& uri)
{
    WXNSmrPtr<SOAPElement> child = SOAPElement::makeElement(localName, prefix, uri);
    parent->addChildElement(child);
    child->setParent(parent);
    return child;
}

WXNString localNameSpaceOf(const WXNSmrPtr<IWexaInstanceName>& name)
{
    if (name.IsNull() || name->getNameSpacePath().IsNull())
        return WXNString("");
    return name->getNameSpacePath()->getLocalNameSpacePath();
}

}  // namespace

SOAPString WSManUtil::toReplyText(const WXNString& text)
{
    SOAPString out;
    if (text.isNull())
        return out;
    const char* p = text.data();
    const size_t length = text.length();
    // Runs of kept characters are copied whole: this runs for every value
    // of every instance of a reply.
    size_t from = 0;
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(p[i]);
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7f) {
            out.append(p + from, i - from);
            from = i + 1;
        }
    }
    if (from == 0)
        return SOAPString(p, length);
    out.append(p + from, length - from);
    return out;
}

void WSManUtil::streamResourceUri(const WXNSmrPtr<MessageContext>& msgContext, const WXNSmrPtr<SOAPElement>& element,
                                  const WXNString& classNamespace, const WXNString& className)
{
    const std::pair<SOAPStringPtr, SOAPStringPtr> m = getWSManPrefixUri(msgContext);
    WXNSmrPtr<SOAPElement> uri =
        appendChild(element, WSManConstants::WS_MANAGEMENT_RESOURCE_URI_LOCALNAME, *m.first, *m.second);
    uri->setTextValue(className.isNull() ? SOAPString(WSManConstants::WS_MANAGEMENT_ALL_CLASSES_URI)
                                         : getResourceUri(classNamespace, className));
}

void WSManUtil::addSelectorAttribute(const WXNSmrPtr<SOAPElement>& element, const WXNString& selectorNameValue,
                                     const WXNString& attribValue)
{
    WXNSmrPtr<SOAPQName> name = element->getQname();
    WXNSmrPtr<SOAPElement> selector = appendChild(element, WSManConstants::WS_MANAGEMENT_SELECTOR_LOCALNAME,
                                                  textOf(name->getPrefix()), textOf(name->getUri()));
    selector->addAttribute(WXNSmrPtr<SOAPQName>(new SOAPQName(WSManConstants::WS_MANAGEMENT_SELECTOR_NAME_LOCALNAME)),
                           SOAPStringPtr(new SOAPString(toReplyText(attribValue))));
    selector->setTextValue(toReplyText(selectorNameValue));
}

void WSManUtil::addSelectorAttribute(const WXNSmrPtr<MessageContext>& msgContext, IWexaObject& object,
                                     const WXNSmrPtr<SOAPElement>& element, const WXNString& selectorNameValue,
                                     const WXNSmrPtr<IWexaInstanceName>& ref)
{
    WXNSmrPtr<SOAPQName> name = element->getQname();
    WXNSmrPtr<SOAPElement> selector = appendChild(element, WSManConstants::WS_MANAGEMENT_SELECTOR_LOCALNAME,
                                                  textOf(name->getPrefix()), textOf(name->getUri()));
    selector->addAttribute(WXNSmrPtr<SOAPQName>(new SOAPQName(WSManConstants::WS_MANAGEMENT_SELECTOR_NAME_LOCALNAME)),
                           SOAPStringPtr(new SOAPString(toReplyText(selectorNameValue))));
    addEndpointReference(msgContext, selector, ref, object, selectorNameValue);
}

WXNString WSManUtil::serviceAddress(const WXNSmrPtr<MessageContext>& msgContext)
{
    WXNSmrPtr<MessageContext> request = msgContext;
    if (!msgContext.IsNull() && !msgContext->getRequestMessage().IsNull())
        request = getMessageContext(msgContext->getRequestMessage());
    if (request.IsNull())
        return DEFAULT_ADDR;
    WXNSmrPtr<WSAddressingMessageInfo> addressing = request->getWSAddressingMessageInfo();
    const SOAPStringPtr to = addressing.IsNull() ? SOAPStringPtr() : addressing->getDestinationText();
    if (!to.IsNull() && !to->empty())
        return WXNString(to->data(), to->size());
    const SOAPString& own = request->getServiceAddress();
    return own.empty() ? DEFAULT_ADDR : WXNString(own.data(), own.size());
}

void WSManUtil::addEndpointReference(const WXNSmrPtr<MessageContext>& msgContext, const WXNSmrPtr<SOAPElement>& element,
                                     const WXNSmrPtr<IWexaInstanceName>& ptrInstanceName, IWexaObject& object,
                                     const WXNString& propertyName)
{
    writeReference(msgContext, element, ptrInstanceName, object, propertyName, true);
}

void WSManUtil::addReferenceContent(const WXNSmrPtr<MessageContext>& msgContext, const WXNSmrPtr<SOAPElement>& element,
                                    const WXNSmrPtr<IWexaInstanceName>& ptrInstanceName, IWexaObject& object,
                                    const WXNString& propertyName)
{
    writeReference(msgContext, element, ptrInstanceName, object, propertyName, false);
}

void WSManUtil::writeReference(const WXNSmrPtr<MessageContext>& msgContext, const WXNSmrPtr<SOAPElement>& element,
                               const WXNSmrPtr<IWexaInstanceName>& ptrInstanceName, IWexaObject& object,
                               const WXNString& propertyName, bool wrapped)
{
    SOAPStringPtr aPrefix;
    SOAPStringPtr aUri;
    std::pair<SOAPStringPtr, SOAPStringPtr> m;
    if (!msgContext.IsNull() && !msgContext->getWSAddressingMessageInfo().IsNull()) {
        WXNSmrPtr<SOAPQName> wsa = msgContext->getWSAddressingMessageInfo()->getWsaQName();
        if (!wsa.IsNull()) {
            aPrefix = wsa->getPrefix();
            aUri = wsa->getUri();
        }
        m = getWSManPrefixUri(msgContext);
    }
    if (aPrefix.IsNull() || aUri.IsNull() || m.first.IsNull() || m.second.IsNull())
        generateInternalServerError(msgContext);

    bool textForm = false;
    // No property has an empty name: the class is not looked up for it.
    if (!propertyName.isNull() && propertyName.length() > 0) {
        WXNSmrPtr<IWexaInstanceName> owner = object.getInstanceName();
        if (!owner.IsNull() && !owner->getNameSpacePath().IsNull())
            textForm = CIMUtil::isReferenceQualified(owner->getNameSpacePath()->getLocalNameSpacePath(),
                                                     object.getClassName(), propertyName);
    }
    // The text form is the printed EndpointReference element in either case.
    WXNSmrPtr<SOAPElement> epr = element;
    if (wrapped || textForm) {
        WXNSmrPtr<SOAPElement> parent =
            textForm ? SOAPElement::makeElement(SOAPString(), SOAPString(), SOAPString()) : element;
        epr = appendChild(parent, WSManConstants::WS_ADDRESSING_ENDPOINT_REFERENCE, *aPrefix, *aUri);
    }
    WXNSmrPtr<SOAPElement> address =
        appendChild(epr, WSManConstants::WS_ADDRESSING_ADDRESS_LOCALNAME, *aPrefix, *aUri);
    address->setTextValue(toReplyText(serviceAddress(msgContext)));
    WXNSmrPtr<SOAPElement> parameters =
        appendChild(epr, WSManConstants::WS_ADDRESSING_REFERENCE_PARAMETERS_LOCALNAME, *aPrefix, *aUri);
    if (ptrInstanceName.IsNull())
        streamResourceUri(msgContext, parameters, WXNString(""), WXNString(""));
    else
        streamResourceUri(msgContext, parameters, localNameSpaceOf(ptrInstanceName), ptrInstanceName->getClassname());
    WXNSmrPtr<SOAPElement> selectors =
        appendChild(parameters, WSManConstants::WS_MANAGEMENT_SELECTOR_SET_LOCALNAME, *m.first, *m.second);
    addSelectorAttribute(selectors, localNameSpaceOf(ptrInstanceName),
                         WXNString(WSManConstants::WS_MANAGEMENT_CIM_NAMESPACE_SELECTOR));
    if (!ptrInstanceName.IsNull()) {
        const size_t count = ptrInstanceName->getNumberOfKeyProperties();
        for (size_t i = 0; i < count; ++i) {
            WXNSmrPtr<IWexaProperty> key = ptrInstanceName->getKeyPropertyAt(i);
            if (key.IsNull())
                continue;
            WXNSmrPtr<IWexaValue> value = key->getValue();
            if (value.IsNull())
                addSelectorAttribute(selectors, WXNString(""), key->getName());
            else if (!value->getType().IsNull() && value->getType()->isReference())
                addSelectorAttribute(msgContext, object, selectors, key->getName(), value->getReference());
            else
                addSelectorAttribute(selectors, value->toString(), key->getName());
        }
    }
    if (textForm) {
        epr->addNamespaceDeclaration(*aPrefix, *aUri);
        epr->addNamespaceDeclaration(*m.first, *m.second);
        std::ostringstream printed;
        epr->printXML(printed, static_cast<size_t>(-1));
        element->setTextValue(printed.str());
    }
}

void WSManUtil::streamInstanceName(const WXNSmrPtr<MessageContext>& msgContext, const WXNSmrPtr<IWexaObject>& object,
                                   const WXNSmrPtr<SOAPElement>& element,
                                   const WXNSmrPtr<IWexaInstanceName>& ptrInstanceName)
{
    if (object.IsNull()) {
        CWexaObject none(WXNString(""), WXNString(""), WXNString(""), WXNSmrPtr<PropertyList>());
        addEndpointReference(msgContext, element, ptrInstanceName, none, WXNString(""));
        return;
    }
    // The owner serves only the test for the text form, which an empty
    // property name never takes: the object itself is handed on.
    addEndpointReference(msgContext, element, ptrInstanceName, *object, WXNString(""));
}

void WSManUtil::streamInstanceName(const WXNSmrPtr<MessageContext>& msgContext, const WXNSmrPtr<SOAPElement>& element,
                                   const WXNSmrPtr<IWexaInstanceName>& ptrInstanceName,
                                   const WXNSmrPtr<IWexaObject>& object, const WXNString& propName)
{
    if (!object.IsNull()) {
        addEndpointReference(msgContext, element, ptrInstanceName, *object, propName);
        return;
    }
    if (ptrInstanceName.IsNull()) {
        CWexaObject none(WXNString(""), WXNString(""), WXNString(""), WXNSmrPtr<PropertyList>());
        addEndpointReference(msgContext, element, ptrInstanceName, none, propName);
        return;
    }
    CWexaObject owner(localNameSpaceOf(ptrInstanceName), ptrInstanceName->getClassname(), WXNString(""),
                      ptrInstanceName->getKeyProperties());
    addEndpointReference(msgContext, element, ptrInstanceName, owner, propName);
}

void WSManUtil::streamEPR(const WXNSmrPtr<MessageContext>& msgContext, const WXNSmrPtr<SOAPElement>& element,
                          IWexaObject& object, bool inEmbeddedObjectStyle)
{
    const WXNString className = object.getClassName();
    const SOAPString prefix = inEmbeddedObjectStyle ? "e" : "i";
    const SOAPString uri = getResourceUri(WXNString(""), className);
    WXNSmrPtr<SOAPElement> classElement =
        SOAPElement::makeElement(WXNStringToSoapString(className), prefix, uri);
    if (!inEmbeddedObjectStyle) {
        classElement->addNamespaceDeclaration(prefix, uri);
        classElement->addNamespaceDeclaration("xsi", CIMValueText::XSI_NAMESPACE);
        element->addChildElement(classElement);
        classElement->setParent(element);
    }
    addEndpointReference(msgContext, element, object.getInstanceName(), object, WXNString(""));
}
