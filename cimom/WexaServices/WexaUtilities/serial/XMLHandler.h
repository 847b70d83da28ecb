// qumo::serial::XMLHandler: the SAX handler that reads one stored instance
// document into records, checking how the four elements nest, and then
// builds the instance from them. Serves one document on one thread.
#ifndef QUMO_SERIAL_XML_HANDLER_H
#define QUMO_SERIAL_XML_HANDLER_H

#include <vector>

#include "IWexaObject.h"
#include "IWexaRepository.h"
#include "InstanceData.h"
#include "PropertyData.h"
#include "ValueData.h"
#include "WXNSAXBodyHandler.h"
#include "WXNSAXElementHandler.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNXMLAttributeList.h"

namespace qumo {
namespace serial {

class XMLHandler : public WXNSAXElementHandler, public WXNSAXBodyHandler {
public:
    // Bits, so that the allowed parents of an element form one mask.
    enum Level_t {
        Level_NONE = 1,
        Level_Instance = 2,
        Level_Property = 4,
        Level_Value = 8,
        Level_Array = 16
    };

    static const char* const TAG_Instance;
    static const char* const TAG_Instance_hostName;
    static const char* const TAG_Instance_nameSpace;
    static const char* const TAG_Instance_class;
    static const char* const TAG_Property;
    static const char* const TAG_Property_name;
    static const char* const TAG_Property_isKey;
    static const char* const TAG_Value;
    static const char* const TAG_Value_type;
    static const char* const TAG_Array;

    explicit XMLHandler(const WXNString& advertisedHostName);
    ~XMLHandler() override;

    // Wrong nesting, a missing attribute or misplaced text raise WXNXMLError;
    // broken record rules fail CI_ExFatal assertions.
    bool processStartElement(const WXNString& name, const WXNXMLAttributeList& attributes) override;
    bool processEndElement(const WXNString& name, const WXNXMLAttributeList& attributes) override;
    // Gets each element's text as read: a string value keeps every blank it
    // was written with, the writer's line framing aside.
    bool processBody(const WXNString& text) override;
    bool wantsUntrimmedText() const override;

    // A new CWexaBaseObject from the records; the records stay unchanged.
    WXNSmrPtr<IWexaObject> getInstance(const WXNSmrPtr<IWexaRepository>& classDict) const;

    void pushHandlerLevel(int allowed, Level_t newLevel, const WXNString& elementName);
    void popHandlerLevel(const WXNString& elementName);

private:
    XMLHandler(const XMLHandler&);
    XMLHandler& operator=(const XMLHandler&);

    // Level_NONE when nothing is open.
    Level_t innermostLevel() const;
    static WXNString requiredAttribute(const WXNXMLAttributeList& attributes,
                                       const char* attributeName, const WXNString& elementName);

    std::vector<Level_t> handlerLevel;
    WXNSmrPtr<InstanceData> curInstanceData;
    WXNSmrPtr<PropertyData> curPropertyData;
    WXNSmrPtr<ValueData> curValueData;
    std::vector<WXNSmrPtr<ValueData> > valueStack;
    WXNString advertisedHostName;
};

}  // namespace serial
}  // namespace qumo

#endif
