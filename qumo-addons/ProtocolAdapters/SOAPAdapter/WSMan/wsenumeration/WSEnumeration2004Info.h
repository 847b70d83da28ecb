// WSEnumeration2004Info: the body information of WS-Enumeration (September
// 2004). An Expires is read by the one reader: an XML Schema duration, or a
// dateTime to come (in the server's local time when it gives no zone).
#ifndef WSENUMERATION2004_INFO_H
#define WSENUMERATION2004_INFO_H

#include "WSEnumerationInfo.h"

class WSEnumeration2004Info : public WSEnumerationInfo {
public:
    WSEnumeration2004Info();
    ~WSEnumeration2004Info() override;

    void setEndTo(const WXNSmrPtr<WSAddressingEPR>& endTo) override { mptr_endto = endTo; }
    WXNSmrPtr<WSAddressingEPR> getEndTo() const override { return mptr_endto; }
    void setExpires(const WXNSmrPtr<SOAPElement>& expires) override { mptr_expires = expires; }
    WXNSmrPtr<SOAPElement> getExpires() const override { return mptr_expires; }
    SOAPStringPtr getExpiresText() const override { return getText(mptr_expires); }
    bool getExpiresInSeconds(uint32_t& seconds) const override;
    void setFilter(const WXNSmrPtr<SOAPElement>& filter) override
    {
        mptr_filter = filter;
        m_filterDefined = true;
    }
    WXNSmrPtr<SOAPElement> getFilter() const override { return mptr_filter; }
    SOAPStringPtr getFilterText() const override { return getText(mptr_filter); }
    bool hasFilter() const override { return m_filterDefined; }
    void setEnumerateContext(const SOAPStringPtr& context) override { mptr_enumerationContext = context; }
    SOAPStringPtr getEnumerateContext() const override { return mptr_enumerationContext; }
    void setMaxTime(const SOAPStringPtr& maxTime) override { mptr_maxTime = maxTime; }
    SOAPStringPtr getMaxTime() const override { return mptr_maxTime; }
    void setMaxCharacters(int64_t maxCharacters) override { m_maxCharacters = maxCharacters; }
    int64_t getMaxCharacters() const override { return m_maxCharacters; }
    void setMaxElements(int64_t maxElements) override { m_maxElements = maxElements; }
    int64_t getMaxElements() const override { return m_maxElements; }
    void setRelease(bool release) override { m_release = release; }
    bool getRelease() const override { return m_release; }
    void setWSEnQName(const WXNSmrPtr<SOAPQName>& name) override { mptr_wsenQName = name; }
    WXNSmrPtr<SOAPQName> getWSEnQName() const override { return mptr_wsenQName; }

private:
    static SOAPStringPtr getText(const WXNSmrPtr<SOAPElement>& element);

    WXNSmrPtr<WSAddressingEPR> mptr_endto;
    WXNSmrPtr<SOAPElement> mptr_expires;
    WXNSmrPtr<SOAPElement> mptr_filter;
    SOAPStringPtr mptr_enumerationContext;
    SOAPStringPtr mptr_maxTime;
    WXNSmrPtr<SOAPQName> mptr_wsenQName;
    int64_t m_maxCharacters;
    int64_t m_maxElements;
    bool m_filterDefined;
    bool m_release;
};

#endif
