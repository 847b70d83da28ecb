// WSEnumeration2004Info: the body information of WS-Enumeration (September
// 2004). Its DateTimeUtils turn an Expires value, a duration or a local
// date-time, into seconds from now.
#ifndef WSENUMERATION2004_INFO_H
#define WSENUMERATION2004_INFO_H

#include "WSEnumerationInfo.h"
#include "WXNString.h"

class WSEnumeration2004Info : public WSEnumerationInfo {
public:
    // Stateless; safe from any thread.
    class DateTimeUtils {
    public:
        struct DurationDateTime {
            int year = 0;
            int month = 0;
            int day = 0;
            int hour = 0;
            int minute = 0;
            int sec = 0;
        };

        virtual ~DateTimeUtils() {}

        uint32_t getExpiresInSeconds(const SOAPStringPtr& text) const;
        bool isDuration(const WXNString& text) const;
        bool isDateTime(const WXNString& text) const;
        DurationDateTime extractDurationComponents(const WXNString& text) const;
        DurationDateTime extractDateTimeComponents(const WXNString& text) const;
        // Months count 30 days, years 365.
        uint32_t computeTotalSeconds(const DurationDateTime& duration) const;
        // The date-time is the server's local time.
        uint32_t diffFromNow(const DurationDateTime& dateTime) const;
        bool isSumSafe(uint32_t a, uint32_t b) const;
    };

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
