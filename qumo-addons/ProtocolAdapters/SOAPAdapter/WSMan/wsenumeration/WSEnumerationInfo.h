// WSEnumerationInfo: the WS-Enumeration body of one request (Enumerate,
// Pull or Release with their children) and the WS-Enumeration prefix and
// namespace replies use. Owned through WXNSmrPtr; one message, one thread.
#ifndef WSENUMERATION_INFO_H
#define WSENUMERATION_INFO_H

#include <cstdint>

#include "SOAPElement.h"
#include "SOAPQName.h"
#include "SOAPTypes.h"
#include "WSAddressingEPR.h"

class WSEnumerationInfo : public SOAPElement {
public:
    ~WSEnumerationInfo() override {}

    virtual void setEndTo(const WXNSmrPtr<WSAddressingEPR>& endTo) = 0;
    virtual WXNSmrPtr<WSAddressingEPR> getEndTo() const = 0;
    virtual void setExpires(const WXNSmrPtr<SOAPElement>& expires) = 0;
    virtual WXNSmrPtr<SOAPElement> getExpires() const = 0;
    virtual SOAPStringPtr getExpiresText() const = 0;
    // The seconds from now an Expires gives; false, seconds untouched,
    // without one. Throws std::invalid_argument, with what the client is
    // told, for a value that is no XML Schema duration or dateTime, or
    // gives no time to come, or more than 4294967295 seconds.
    virtual bool getExpiresInSeconds(uint32_t& seconds) const = 0;
    virtual void setFilter(const WXNSmrPtr<SOAPElement>& filter) = 0;
    virtual WXNSmrPtr<SOAPElement> getFilter() const = 0;
    virtual SOAPStringPtr getFilterText() const = 0;
    virtual bool hasFilter() const = 0;
    virtual void setEnumerateContext(const SOAPStringPtr& context) = 0;
    virtual SOAPStringPtr getEnumerateContext() const = 0;
    virtual void setMaxTime(const SOAPStringPtr& maxTime) = 0;
    virtual SOAPStringPtr getMaxTime() const = 0;
    virtual void setMaxCharacters(int64_t maxCharacters) = 0;
    virtual int64_t getMaxCharacters() const = 0;
    virtual void setMaxElements(int64_t maxElements) = 0;
    virtual int64_t getMaxElements() const = 0;
    virtual void setRelease(bool release) = 0;
    virtual bool getRelease() const = 0;
    virtual void setWSEnQName(const WXNSmrPtr<SOAPQName>& name) = 0;
    virtual WXNSmrPtr<SOAPQName> getWSEnQName() const = 0;
};

#endif
