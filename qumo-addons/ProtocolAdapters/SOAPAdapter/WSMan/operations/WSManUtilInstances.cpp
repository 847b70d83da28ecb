// WSManUtil: instances, properties and values in replies (Get, Invoke
// output, enumeration items) and the gathering of repeated request
// elements into arrays. A property without a value object writes nothing;
// arrays write one element per entry without a wrapper; a NULL of a known
// type (an array entry, a typed value that holds nothing) is an element
// with xsi:nil, so an entry keeps its place; a reference's element is its
// endpoint reference (Address and ReferenceParameters); embedded instances
// carry xsi:type and their properties in prefix "e".
#include "WSManUtil.h"

#include <new>
#include <sstream>

#include "AdapterUtils.h"
#include "CIMValueText.h"
#include "CIMXMLModelAccess.h"
#include "ClassOriginDictionary.h"
#include "CWexaObject.h"
#include "CWexaProperty.h"
#include "CWexaValue.h"
#include "IWexaClass.h"
#include "IWexaInstanceName.h"
#include "IWexaObject.h"
#include "IWexaProperty.h"
#include "IWexaType.h"
#include "IWexaValue.h"
#include "MessageContext.h"
#include "WXNNetException.h"
#include "WexaBaseException.h"

namespace {

const char* const PROPERTY_SOURCE = "WSManUtil::streamPropertyByIndexOrName";

const SOAPString& textOf(const SOAPStringPtr& text)
{
    static const SOAPString empty;
    return text.IsNull() ? empty : *text;
}

SOAPString prefixOf(const WXNSmrPtr<SOAPElement>& element, bool inEmbeddedObjectStyle)
{
    if (inEmbeddedObjectStyle)
        return "e";
    return element->getQname().IsNull() ? SOAPString() : textOf(element->getQname()->getPrefix());
}

SOAPString uriOf(const WXNSmrPtr<SOAPElement>& element)
{
    return element->getQname().IsNull() ? SOAPString() : textOf(element->getQname()->getUri());
}

// DSP0230's NULL: an empty element would read as an empty string, or for
// a number as no value at all.
void markNil(const WXNSmrPtr<SOAPElement>& element)
{
    element->addAttribute(WXNSmrPtr<SOAPQName>(new SOAPQName("nil", "xsi", CIMValueText::XSI_NAMESPACE)),
                          SOAPStringPtr(new SOAPString("true")));
}

WXNSmrPtr<SOAPElement> appendChild(const WXNSmrPtr<SOAPElement>& parent, const SOAPString& localName,
                                   const SOAPString& prefix, const SOAPString& uri)
{
    WXNSmrPtr<SOAPElement> child = SOAPElement::makeElement(localName, prefix, uri);
    parent->addChildElement(child);
    child->setParent(parent);
    return child;
}

}  // namespace

WXNSmrPtr<SOAPElement> WSManUtil::streamInstance(const WXNSmrPtr<MessageContext>& msgContext,
                                                 const WXNSmrPtr<SOAPElement>& element, std::ostream& ostr,
                                                 IWexaObject& object, const NameListPtr& propertyList,
                                                 bool continueOnException, const WXNSmrPtr<IWexaClass>& objectClass,
                                                 bool, bool inEmbeddedObjectStyle, bool streamEPR, bool onlyEPR)
{
    const WXNString className = object.getClassName();
    const SOAPString prefix = inEmbeddedObjectStyle ? "e" : "i";
    // The namespace takes no part in a class's resource URI.
    const SOAPString uri = getResourceUri(WXNString(""), className);
    WXNSmrPtr<SOAPElement> classElement = SOAPElement::makeElement(WXNStringToSoapString(className), prefix, uri);
    if (!onlyEPR) {
        if (!inEmbeddedObjectStyle) {
            classElement->addNamespaceDeclaration(prefix, uri);
            classElement->addNamespaceDeclaration("xsi", CIMValueText::XSI_NAMESPACE);
            element->addChildElement(classElement);
            classElement->setParent(element);
        }
        WXNSmrPtr<SOAPElement> target = inEmbeddedObjectStyle ? element : classElement;
        const WXNSmrPtr<cimxmlpa::ClassOriginDictionary> noDictionary;
        if (propertyList.IsNull()) {
            const size_t count = cimxmlpa::CIMXMLModelAccess::propertyCount(object);
            for (size_t i = 0; i < count; ++i)
                streamPropertyByIndexOrName(msgContext, target, ostr, object, WXNString(""), i, continueOnException,
                                            noDictionary, objectClass, inEmbeddedObjectStyle);
        } else {
            WXNValSlistIterator<WXNString> it(*propertyList);
            while (it())
                streamPropertyByIndexOrName(msgContext, target, ostr, object, it.key(), static_cast<size_t>(-1),
                                            continueOnException, noDictionary, objectClass, inEmbeddedObjectStyle);
        }
    }
    if (streamEPR || onlyEPR)
        addEndpointReference(msgContext, element, object.getInstanceName(), object, WXNString(""));
    return classElement;
}

void WSManUtil::streamPropertyByIndexOrName(const WXNSmrPtr<MessageContext>& msgContext,
                                            const WXNSmrPtr<SOAPElement>& element, std::ostream& ostr,
                                            IWexaObject& object, const WXNString& propertyName, size_t index,
                                            bool continueOnException,
                                            const WXNSmrPtr<cimxmlpa::ClassOriginDictionary>& classOriginDictionary,
                                            const WXNSmrPtr<IWexaClass>& objectClass, bool inEmbeddedObjectStyle)
{
    try {
        if (index != static_cast<size_t>(-1)) {
            WXNSmrPtr<IWexaProperty> property = cimxmlpa::CIMXMLModelAccess::propertyAt(object, index);
            streamProperty(object, msgContext, element, ostr, *property, continueOnException, classOriginDictionary,
                           objectClass, inEmbeddedObjectStyle);
            return;
        }
        WXNSmrPtr<IWexaProperty> property = cimxmlpa::CIMXMLModelAccess::propertyNamed(object, propertyName);
        if (property.IsNull() || !property->getName().equalsIgnoreCase(propertyName)) {
            AdapterUtils::log(PROPERTY_SOURCE, "Unable to find property with name=" + propertyName,
                              WexaTraceLog::WEXA_TRACE);
            return;
        }
        streamProperty(object, msgContext, element, ostr, *property, continueOnException, classOriginDictionary,
                       objectClass, inEmbeddedObjectStyle);
    } catch (const WXNNetException&) {
        throw;
    } catch (const WexaBaseException& e) {
        if (!continueOnException)
            throw;
        ostr << '\n';
        AdapterUtils::log(PROPERTY_SOURCE,
                          e.getType() + " Exception thrown in '" + e.getWhere() + "': " + e.getMessage(),
                          WexaTraceLog::WEXA_ERROR);
    } catch (const SOAPException&) {
        // A missing namespace of the reply fails the whole reply.
        throw;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        if (!continueOnException)
            throw;
        AdapterUtils::log(PROPERTY_SOURCE, "Unknown Exception thrown.", WexaTraceLog::WEXA_ERROR);
    }
}

void WSManUtil::streamProperty(IWexaObject& object, const WXNSmrPtr<MessageContext>& msgContext,
                               const WXNSmrPtr<SOAPElement>& element, std::ostream& ostr, IWexaProperty& property,
                               bool continueOnException, const WXNSmrPtr<cimxmlpa::ClassOriginDictionary>&,
                               const WXNSmrPtr<IWexaClass>&, bool inEmbeddedObjectStyle)
{
    const SOAPString prefix = prefixOf(element, inEmbeddedObjectStyle);
    WXNSmrPtr<IWexaValue> value = property.getValue();
    if (value.IsNull())
        return;
    WXNSmrPtr<IWexaType> type = property.getType();
    if (!type.IsNull() && type->isArray()) {
        WXNSmrPtr<ValueList> entries = value->getArray();
        if (!entries.IsNull())
            streamArray(msgContext, element, ostr, property.getName(), *entries, value->getType(), continueOnException,
                        inEmbeddedObjectStyle);
        return;
    }
    WXNSmrPtr<SOAPElement> propertyElement =
        appendChild(element, WXNStringToSoapString(property.getName()), prefix, uriOf(element));
    WXNSmrPtr<IWexaType> valueType = value->getType();
    if (!valueType.IsNull() && valueType->isReference() && value->isAssigned())
        addReferenceContent(msgContext, propertyElement, value->getReference(), object, property.getName());
    else
        streamValue(msgContext, propertyElement, ostr, *value, continueOnException, inEmbeddedObjectStyle);
}

void WSManUtil::streamValue(const WXNSmrPtr<MessageContext>& msgContext, const WXNSmrPtr<SOAPElement>& element,
                            std::ostream& ostr, const IWexaValue& value, bool continueOnException,
                            bool inEmbeddedObjectStyle)
{
    WXNSmrPtr<IWexaType> type = value.getType();
    if (!type.IsNull() && type->isArray()) {
        WXNSmrPtr<ValueList> entries = value.getArray();
        if (!entries.IsNull())
            streamArray(msgContext, element, ostr, WXNString(""), *entries, type, continueOnException,
                        inEmbeddedObjectStyle);
        return;
    }
    if (!value.isAssigned()) {
        // A method that returns nothing has an empty ReturnValue.
        if (type.IsNull() || !type->getName().equalsIgnoreCase("void"))
            markNil(element);
        return;
    }
    if (type.IsNull())
        return;
    if (type->isReference()) {
        // Without a property name the owner takes no part.
        CWexaObject none(WXNString(""), WXNString(""), WXNString(""), WXNSmrPtr<PropertyList>());
        addReferenceContent(msgContext, element, value.getReference(), none, WXNString(""));
        return;
    }
    if (type->isAtomic()) {
        const WXNString text = value.toString();
        if (!text.isNull())
            element->setTextValue(toReplyText(text));
        return;
    }
    if (type->getName().equalsIgnoreCase("void") || !type->isObject())
        return;
    WXNSmrPtr<IWexaObject> embedded = value.getObject();
    const WXNString className = embedded->getClassName();
    element->addNamespaceDeclaration("e", getResourceUri(WXNString(""), className));
    element->addAttribute(WXNSmrPtr<SOAPQName>(new SOAPQName("type", "xsi", CIMValueText::XSI_NAMESPACE)),
                          SOAPStringPtr(new SOAPString("e:" + WXNStringToSoapString(className) + "_Type")));
    std::ostringstream scratch;
    streamInstance(msgContext, element, scratch, *embedded, NameListPtr(), true, WXNSmrPtr<IWexaClass>(), false,
                   true, false, false);
}

void WSManUtil::streamArray(const WXNSmrPtr<MessageContext>& msgContext, const WXNSmrPtr<SOAPElement>& element,
                            std::ostream& ostr, const WXNString& propertyName, const ValueList& array,
                            const WXNSmrPtr<IWexaType>&, bool continueOnException, bool inEmbeddedObjectStyle)
{
    const SOAPString prefix = prefixOf(element, inEmbeddedObjectStyle);
    const SOAPString uri = uriOf(element);
    const SOAPString name = WXNStringToSoapString(propertyName);
    WXNValSlistIterator<WXNSmrPtr<IWexaValue> > it(array);
    while (it()) {
        WXNSmrPtr<SOAPElement> entry = appendChild(element, name, prefix, uri);
        // An absent entry is a NULL of the array's type, in its place.
        if (it.key().IsNull())
            markNil(entry);
        else
            streamValue(msgContext, entry, ostr, *it.key(), continueOnException, inEmbeddedObjectStyle);
    }
}

void WSManUtil::streamParameter(const SOAPString& paramName, const WXNSmrPtr<MessageContext>& msgContext,
                                const WXNSmrPtr<SOAPElement>& element, std::ostream& ostr, const IWexaValue& value,
                                const SOAPStringPtr& targetClassNamespace, const SOAPStringPtr& prefix,
                                bool continueOnException, bool inEmbeddedObjectStyle, bool inReference)
{
    WXNSmrPtr<SOAPElement> holder =
        SOAPElement::makeElement(paramName, textOf(prefix), textOf(targetClassNamespace));
    if (!inReference) {
        element->addChildElement(holder);
        streamValue(msgContext, holder, ostr, value, continueOnException, inEmbeddedObjectStyle);
        return;
    }
    streamValue(msgContext, holder, ostr, value, continueOnException, inEmbeddedObjectStyle);
    for (const WXNSmrPtr<SOAPElement>& child : holder->getChildElementVectorReference()) {
        if (child.IsNull())
            continue;
        child->getQname()->setLocalName(paramName);
        element->addChildElement(child);
        // The holder goes away: no parent link may point at it.
        child->setParent(element);
    }
}

void WSManUtil::streamReturnValue(const WXNSmrPtr<MessageContext>& msgContext, const WXNSmrPtr<SOAPElement>& element,
                                  std::ostream& ostr, const IWexaValue& value, const SOAPString&, const SOAPString&,
                                  const SOAPStringPtr& targetClassNamespace, const SOAPStringPtr& prefix,
                                  bool continueOnException, bool inEmbeddedObjectStyle)
{
    WXNSmrPtr<SOAPElement> returnValue =
        SOAPElement::makeElement("ReturnValue", textOf(prefix), textOf(targetClassNamespace));
    element->addChildElement(returnValue);
    streamValue(msgContext, returnValue, ostr, value, continueOnException, inEmbeddedObjectStyle);
}

WXNSmrPtr<SOAPElement> WSManUtil::makeReturnMethodElement(const SOAPString& methodName, const SOAPStringPtr& prefix,
                                                          const SOAPStringPtr& uri)
{
    return SOAPElement::makeElement(methodName + "_OUTPUT", textOf(prefix), textOf(uri));
}

bool WSManUtil::isArrayFinished(const WXNSmrPtr<ValueList>& arrayValues, const WXNString& lastParanName,
                                const WXNString& currentName)
{
    return !arrayValues->isEmpty() && !(lastParanName == currentName);
}

std::size_t WSManUtil::arrayIndex(const WXNSmrPtr<ValueList>& arrayValues, const WXNString& lastParanName,
                                  const WXNString& currentName)
{
    return isArrayFinished(arrayValues, lastParanName, currentName) ? 0 : arrayValues->entries();
}

void WSManUtil::resetArrayIfNecessary(const PropertyListPtr& properties, const WXNString& lastParanName,
                                      const WXNString& currentName, bool& arrayFinished, WXNSmrPtr<ValueList>& values,
                                      WXNSmrPtr<IWexaType>& lastEmbeddedType)
{
    if (!isArrayFinished(values, lastParanName, currentName))
        return;
    WXNSmrPtr<IWexaValue> array(new CWexaValue(values, lastEmbeddedType));
    properties->append(WXNSmrPtr<IWexaProperty>(new CWexaProperty(lastParanName, array, false)));
    values = WXNSmrPtr<ValueList>(new ValueList());
    lastEmbeddedType = WXNSmrPtr<IWexaType>();
    arrayFinished = false;
}
