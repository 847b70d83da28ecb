#include "QumoEmbeddedInstanceHandler.h"

#include "WXNCIMInstance.h"
#include "WXNCIMStrings.h"
#include "WXNXMLError.h"

namespace qumo {

QumoEmbeddedInstanceHandler::QumoEmbeddedInstanceHandler(WXNSAX& sax, bool acceptsClass)
    : sax(&sax), acceptsClass(acceptsClass), isAClass(false)
{
    sax.setBodyHandler(*this);
    sax.setStartElementHandler(*this);
    sax.setEndElementHandler(*this);
}

QumoEmbeddedInstanceHandler::~QumoEmbeddedInstanceHandler() {}

bool QumoEmbeddedInstanceHandler::processStartElement(const WXNString& elementName,
                                                      const WXNXMLAttributeList& attributes)
{
    if (isAClass)
        return true;
    if (acceptsClass && elementName.compareTo("CLASS", 0) == 0) {
        isAClass = true;
        return true;
    }
    if (elementName.compareTo(WXNCIMStrings::INSTANCE, 0) != 0) {
        throw WXNXMLError(WXNString("Invalid XML tag enountered while parsing Embedded instance : ") +
                          elementName);
    }
    WXNString className;
    attributes.getAttributeByName(WXNString(WXNCIMStrings::CLASSNAME), className);
    instance = new WXNCIMInstance(className, *sax, *this, *this, WXNSmrPtr<IWexaInstanceName>());
    return true;
}

bool QumoEmbeddedInstanceHandler::processEndElement(const WXNString& /*elementName*/,
                                                    const WXNXMLAttributeList& /*attributes*/)
{
    return true;
}

WXNSmrPtr<IWexaObject> QumoEmbeddedInstanceHandler::getInstance() const
{
    return instance;
}

}  // namespace qumo
