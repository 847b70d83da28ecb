#include "XMLHandler.h"

#include "CWexaBaseObject.h"
#include "CWexaInstanceName.h"
#include "CWexaNameSpacePath.h"
#include "CWexaProperty.h"
#include "IWexaClass.h"
#include "SerialAssert.h"
#include "Serialize.h"
#include "Value.h"
#include "WXNValSlist.h"
#include "WXNXMLError.h"

namespace qumo {
namespace serial {

namespace {

const char* const kSource = "cimom/WexaServices/WexaUtilities/serial/XMLHandler";

typedef WXNValSlist<WXNSmrPtr<IWexaProperty> > PropertyList;

bool isTag(const WXNString& name, const char* tag) { return name.equalsIgnoreCase(tag); }

WXNString number(long value) { return WXNString::ltoa(value); }

// What the SAX facade trims by default (a carriage return stays).
const char* const kTrimmed = " \t\n";

bool isWhiteSpace(const WXNString& text)
{
    const char* data = text.data();
    for (size_t i = 0; i < text.length(); ++i) {
        if (data[i] != ' ' && data[i] != '\t' && data[i] != '\n')
            return false;
    }
    return true;
}

// The writer puts a scalar's text on a line of its own: a line feed after
// the start tag, then the text, a line feed and the end tag's indent. Only
// that frame goes, so a text of blanks or with line feeds at its ends
// comes back whole; text not framed so is taken as it stands.
WXNString withoutLineFrame(const WXNString& raw)
{
    size_t end = raw.length();
    if (end == 0)
        return raw;
    const char* data = raw.data();
    size_t i = end;
    while (i > 0 && (data[i - 1] == ' ' || data[i - 1] == '\t'))
        --i;
    if (i > 0 && data[i - 1] == '\n')
        end = i - 1;
    const size_t begin = (end > 0 && data[0] == '\n') ? 1 : 0;
    return WXNString(data + begin, end - begin);
}

}  // namespace

const char* const XMLHandler::TAG_Instance = "Instance";
const char* const XMLHandler::TAG_Instance_hostName = "hostName";
const char* const XMLHandler::TAG_Instance_nameSpace = "nameSpace";
const char* const XMLHandler::TAG_Instance_class = "class";
const char* const XMLHandler::TAG_Property = "Property";
const char* const XMLHandler::TAG_Property_name = "name";
const char* const XMLHandler::TAG_Property_isKey = "isKey";
const char* const XMLHandler::TAG_Value = "Value";
const char* const XMLHandler::TAG_Value_type = "type";
const char* const XMLHandler::TAG_Array = "Array";

XMLHandler::XMLHandler(const WXNString& hostName) : advertisedHostName(hostName) {}

XMLHandler::~XMLHandler() {}

bool XMLHandler::processStartElement(const WXNString& name, const WXNXMLAttributeList& attributes)
{
    if (isTag(name, TAG_Instance)) {
        serialAssert(0 == valueStack.size(), "0 == valueStack.size()", kSource, __LINE__);
        pushHandlerLevel(Level_NONE, Level_Instance, name);
        serialAssert(curInstanceData.IsNull(), "curInstanceData.IsNull()", kSource, __LINE__);
        curInstanceData = new InstanceData();
        curInstanceData->setHostname(requiredAttribute(attributes, TAG_Instance_hostName, name));
        curInstanceData->setNamespace(requiredAttribute(attributes, TAG_Instance_nameSpace, name));
        curInstanceData->setClassName(requiredAttribute(attributes, TAG_Instance_class, name));
    } else if (isTag(name, TAG_Property)) {
        pushHandlerLevel(Level_Instance, Level_Property, name);
        curPropertyData = new PropertyData();
        curInstanceData->addProperty(curPropertyData);
        curPropertyData->setName(requiredAttribute(attributes, TAG_Property_name, name));
        curPropertyData->setIsKey(requiredAttribute(attributes, TAG_Property_isKey, name));
    } else if (isTag(name, TAG_Value)) {
        WXNSmrPtr<ValueData> value(new ValueData());
        valueStack.push_back(value);
        const Level_t parent = innermostLevel();
        if (parent == Level_Property) {
            // A second Value in one property replaces the first.
            curValueData = value;
            curPropertyData->setValueData(value);
        } else if (parent == Level_Array) {
            curValueData->addValueArrayElement(value);
            curValueData = value;
        }
        pushHandlerLevel(Level_Property | Level_Array, Level_Value, name);
        curValueData->setType(requiredAttribute(attributes, TAG_Value_type, name));
    } else if (isTag(name, TAG_Array)) {
        pushHandlerLevel(Level_Value, Level_Array, name);
        curValueData->setArray();
    }
    return true;
}

bool XMLHandler::processEndElement(const WXNString& name, const WXNXMLAttributeList&)
{
    if (innermostLevel() == Level_Value) {
        valueStack.pop_back();
        curValueData = valueStack.empty() ? WXNSmrPtr<ValueData>() : valueStack.back();
    }
    popHandlerLevel(name);
    return true;
}

bool XMLHandler::processBody(const WXNString& text)
{
    const Level_t level = innermostLevel();
    if (level == Level_Value && !curValueData->isArray() && curValueData->getType() == "string") {
        curValueData->appendValueString(withoutLineFrame(text));
        return true;
    }
    // Everything else reads as it always has: trimmed, and white space
    // alone (the line breaks between tags) is no text at all.
    if (isWhiteSpace(text))
        return true;
    if (level != Level_Value)
        throw WXNXMLError(WXNString("Body unexpected for handlerLevel ") + number(level) + ".");
    WXNString trimmed(text);
    curValueData->appendValueString(trimmed.trim(kTrimmed));
    return true;
}

bool XMLHandler::wantsUntrimmedText() const { return true; }

void XMLHandler::pushHandlerLevel(int allowed, Level_t newLevel, const WXNString& elementName)
{
    if (allowed == Level_NONE) {
        if (!handlerLevel.empty())
            throw WXNXMLError(elementName + " expected empty handler levels, got " +
                              "handlerLevel.size()=" + number(long(handlerLevel.size())) + ".");
    } else if (handlerLevel.empty()) {
        throw WXNXMLError(elementName + " expected handler level " + number(allowed) +
                          ", but handlerLevel.size()=" + number(long(handlerLevel.size())) + ".");
    } else if ((handlerLevel.back() & allowed) == 0) {
        // Names the level being opened, not the one found.
        throw WXNXMLError(elementName + " expected handler level " + number(allowed) + ", got " +
                          number(newLevel) + ".");
    }
    handlerLevel.push_back(newLevel);
}

void XMLHandler::popHandlerLevel(const WXNString& elementName)
{
    // An end tag with nothing open meets the level of no element at all.
    Level_t popped = Level_NONE;
    if (!handlerLevel.empty()) {
        popped = handlerLevel.back();
        handlerLevel.pop_back();
    }
    const bool matches = (popped == Level_Instance && isTag(elementName, TAG_Instance)) ||
                         (popped == Level_Property && isTag(elementName, TAG_Property)) ||
                         (popped == Level_Value && isTag(elementName, TAG_Value)) ||
                         (popped == Level_Array && isTag(elementName, TAG_Array));
    if (!matches)
        throw WXNXMLError(WXNString("Ending ") + elementName + " yielded unexpected handler level " +
                          number(popped) + ".");
}

WXNSmrPtr<IWexaObject> XMLHandler::getInstance(const WXNSmrPtr<IWexaRepository>& classDict) const
{
    serialAssert(!curInstanceData.IsNull(), "! curInstanceData.IsNull()", kSource, __LINE__);

    const WXNString className = curInstanceData->getClassName();
    const WXNString nameSpace = curInstanceData->getNamespace();
    WXNString host = curInstanceData->getHostname();
    if (host == Serialize::ADVERTISED_HOST_NAME_TOKEN)
        host = advertisedHostName;

    // Only asked so that an unknown class fails; properties are not checked
    // against the definition.
    WXNSmrPtr<IWexaClass> classDef = classDict->getClass(nameSpace, className);
    serialAssert(!classDef.IsNull(), "! classDef.IsNull()", kSource, __LINE__);

    WXNSmrPtr<PropertyList> keys(new PropertyList());
    PropertyList others;
    WXNValSlistIterator<WXNSmrPtr<PropertyData> > it(curInstanceData->getProperties());
    while (it()) {
        const WXNSmrPtr<PropertyData>& record = it.key();
        WXNSmrPtr<IWexaValue> nValue = Value::convert(record->getValueData());
        serialAssert(!nValue.IsNull(), "! nValue.IsNull()", kSource, __LINE__);
        WXNSmrPtr<IWexaProperty> property(
            new CWexaProperty(record->getName(), nValue, record->getIsKey()));
        if (record->getIsKey())
            keys->append(property);
        else
            others.append(property);
    }

    WXNSmrPtr<IWexaNameSpacePath> path(new CWexaNameSpacePath(host, nameSpace));
    CWexaInstanceName instanceName(className, keys, path);
    CWexaBaseObject* object = new CWexaBaseObject(instanceName, WXNSmrPtr<PropertyList>());
    WXNSmrPtr<IWexaObject> result(object);
    WXNValSlistIterator<WXNSmrPtr<IWexaProperty> > rest(others);
    while (rest())
        object->addProperty(rest.key());
    return result;
}

XMLHandler::Level_t XMLHandler::innermostLevel() const
{
    return handlerLevel.empty() ? Level_NONE : handlerLevel.back();
}

WXNString XMLHandler::requiredAttribute(const WXNXMLAttributeList& attributes,
                                        const char* attributeName, const WXNString& elementName)
{
    WXNString value;
    if (!attributes.getAttributeByName(attributeName, value))
        throw WXNXMLError(WXNString(attributeName) + " attribute for " + elementName +
                          " element expected.");
    return value;
}

}  // namespace serial
}  // namespace qumo
