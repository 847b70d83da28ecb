// WSManagementInfo10: the WS-Management (DSP0226) header information.
#ifndef WSMANAGEMENT_INFO10_H
#define WSMANAGEMENT_INFO10_H

#include <limits>

#include "WSManagementInfo.h"

class WSManagementInfo10 : public WSManagementInfo {
public:
    // How deep endpoint references may be embedded in selector texts.
    static const int MAX_EMBEDDED_EPR_DEPTH = 8;

    WSManagementInfo10();
    ~WSManagementInfo10() override;

    void setResourceURI(const WXNSmrPtr<SOAPElement>& element) override { mptr_resourceUriElement = element; }
    SOAPStringPtr getResourceURIText() const override;
    void setSelectorSet(const WXNSmrPtr<SOAPElement>& element, const EprMap& eprs,
                        const WXNSmrPtr<SOAPMessage>& message = WXNSmrPtr<SOAPMessage>()) override;
    WXNSmrPtr<SOAPElement> getSelectorSetElement() const override { return mptr_selectorSetElement; }
    SOAPStringPtr getFromSelectorSet(const SOAPStringPtr& name) const override;
    SOAPStringPtr getFromSelectorSet(const SOAPString& name) const override;
    SOAPStringPtr getTargetCIMClass() const override;
    const SelectorList& getSelectors() const override { return m_selectorSet; }

    void setRequestTotalCount(bool value) override { m_requestTotalCount = value; }
    bool getRequestTotalCount() const override { return m_requestTotalCount; }
    bool getOptimizeEnumeration() const override { return m_optimizeEnumeration; }
    void setOptimizeEnumeration(bool value) override { m_optimizeEnumeration = value; }
    uint64_t getMaxElements() const override { return m_maxElements; }
    void setMaxElements(uint64_t value) override { m_maxElements = value; }

    WXNSmrPtr<SOAPElement> getFilter() const override { return mptr_filter; }
    void setFilter(const WXNSmrPtr<SOAPElement>& filter) override { mptr_filter = filter; }
    SOAPStringPtr getFilterDialect() const override { return mptr_filterDialect; }
    void setFilterDialect(const SOAPStringPtr& dialect) override { mptr_filterDialect = dialect; }
    void setFilterSet(const WXNSmrPtr<SOAPElement>& element) override;
    const SelectorList& getFilterSelectors() const override { return m_filterSet; }

    void setEnumerationMode(const SOAPStringPtr& mode) override { mptr_enumerationMode = mode; }
    SOAPStringPtr getEnumerationMode() const override { return mptr_enumerationMode; }
    void setIsIdentifyRequest(bool value) override { m_isIdentifyRequest = value; }
    bool isIdentifyRequest() const override { return m_isIdentifyRequest; }

    void setWSManQName(const WXNSmrPtr<SOAPQName>& name) override { mptr_wsmanQName = name; }
    WXNSmrPtr<SOAPQName> getWSManQName() const override { return mptr_wsmanQName; }
    void setMaxEnvelopeSize(uint64_t size) override { m_maxEnvelopeSize = size; }
    uint64_t getMaxEnvelopeSize() const override { return m_maxEnvelopeSize; }
    void setLocale(const SOAPStringPtr& locale) override { mptr_locale = locale; }
    SOAPStringPtr getLocale() const override { return mptr_locale; }
    void setOperationTimeout(const SOAPStringPtr& timeout) override { mptr_opTimeout = timeout; }
    SOAPStringPtr getOperationTimeout() const override { return mptr_opTimeout; }
    void setWsmanPrefix(const SOAPStringPtr& prefix) override { mptr_prefix = prefix; }
    SOAPStringPtr getWsmanPrefix(const WXNSmrPtr<SOAPElement>& element) const override;

    WXNSmrPtr<WSAddressingEPR> getSelectorEpr(const char* name) const override;
    void setFragmentDialect(const SOAPStringPtr& dialect) override { m_fragmentDialect = dialect; }
    SOAPStringPtr getFragmentDialect() const override { return m_fragmentDialect; }
    void setFragmentDialectExpression(const SOAPStringPtr& expression) override
    {
        m_fragmentDialectExpression = expression;
    }
    SOAPStringPtr getFragmentDialectExpression() const override { return m_fragmentDialectExpression; }
    EprMap getEprMap() const override { return m_eprMap; }
    void appendEPRs(const WXNSmrPtr<WSManagementInfo>& other) override;

private:
    // The endpoint reference written as the escaped text of a selector.
    WXNSmrPtr<WSAddressingEPR> parseEmbeddedEPR(const SOAPString& text, const WXNSmrPtr<SOAPMessage>& message);

    SelectorList m_selectorSet;
    SelectorList m_filterSet;
    WXNSmrPtr<SOAPElement> mptr_resourceUriElement;
    WXNSmrPtr<SOAPElement> mptr_selectorSetElement;
    WXNSmrPtr<SOAPQName> mptr_wsmanQName;
    bool m_requestTotalCount;
    bool m_optimizeEnumeration;
    uint64_t m_maxElements;
    WXNSmrPtr<SOAPElement> mptr_filter;
    SOAPStringPtr mptr_filterDialect;
    SOAPStringPtr mptr_enumerationMode;
    bool m_isIdentifyRequest;
    uint64_t m_maxEnvelopeSize;
    SOAPStringPtr mptr_locale;
    SOAPStringPtr mptr_opTimeout;
    SOAPStringPtr mptr_prefix;
    EprMap m_eprMap;
    SOAPStringPtr m_fragmentDialect;
    SOAPStringPtr m_fragmentDialectExpression;
};

#endif
