// WSManagementInfo: the WS-Management headers of one request (resource URI,
// selectors and the endpoint references given for them, enumeration
// options, filter, MaxEnvelopeSize, Locale, fragment transfer) and the
// WS-Management prefix and namespace replies use. Nested infos hold what an
// endpoint reference inside the request names. Owned through WXNSmrPtr; one
// message, one thread.
#ifndef WSMANAGEMENT_INFO_H
#define WSMANAGEMENT_INFO_H

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "SOAPElement.h"
#include "SOAPMessage.h"
#include "SOAPQName.h"
#include "SOAPTypes.h"
#include "WSAddressingEPR.h"

// Selector names are CIM names, which compare without regard to the case
// of their ASCII letters (DSP0004).
struct SelectorNameLess {
    bool operator()(const SOAPString& a, const SOAPString& b) const;
};

class WSManagementInfo {
public:
    // The selectors as the request gives them, in its order, a name given
    // twice kept twice: which of two values is meant is for the one key
    // check to refuse. A null value is an empty Selector.
    typedef std::vector<std::pair<SOAPString, SOAPStringPtr> > SelectorList;
    typedef std::map<SOAPString, WXNSmrPtr<WSAddressingEPR>, SelectorNameLess> EprMap;

    virtual ~WSManagementInfo() {}

    virtual void setResourceURI(const WXNSmrPtr<SOAPElement>& element) = 0;
    virtual SOAPStringPtr getResourceURIText() const = 0;
    // message fixes the SOAP version of the faults raised while an
    // embedded endpoint reference is read; may be null (SOAP 1.2).
    virtual void setSelectorSet(const WXNSmrPtr<SOAPElement>& element, const EprMap& eprs,
                                const WXNSmrPtr<SOAPMessage>& message = WXNSmrPtr<SOAPMessage>()) = 0;
    virtual WXNSmrPtr<SOAPElement> getSelectorSetElement() const = 0;
    // The value given last for the name, in any letter case.
    virtual SOAPStringPtr getFromSelectorSet(const SOAPStringPtr& name) const = 0;
    virtual SOAPStringPtr getFromSelectorSet(const SOAPString& name) const = 0;
    virtual SOAPStringPtr getTargetCIMClass() const = 0;
    virtual const SelectorList& getSelectors() const = 0;

    virtual void setRequestTotalCount(bool value) = 0;
    virtual bool getRequestTotalCount() const = 0;
    virtual bool getOptimizeEnumeration() const = 0;
    virtual void setOptimizeEnumeration(bool value) = 0;
    virtual uint64_t getMaxElements() const = 0;
    virtual void setMaxElements(uint64_t value) = 0;

    virtual WXNSmrPtr<SOAPElement> getFilter() const = 0;
    virtual void setFilter(const WXNSmrPtr<SOAPElement>& filter) = 0;
    virtual SOAPStringPtr getFilterDialect() const = 0;
    virtual void setFilterDialect(const SOAPStringPtr& dialect) = 0;
    virtual void setFilterSet(const WXNSmrPtr<SOAPElement>& element) = 0;
    virtual const SelectorList& getFilterSelectors() const = 0;

    virtual void setEnumerationMode(const SOAPStringPtr& mode) = 0;
    virtual SOAPStringPtr getEnumerationMode() const = 0;
    virtual void setIsIdentifyRequest(bool value) = 0;
    virtual bool isIdentifyRequest() const = 0;

    virtual void setWSManQName(const WXNSmrPtr<SOAPQName>& name) = 0;
    virtual WXNSmrPtr<SOAPQName> getWSManQName() const = 0;
    virtual void setMaxEnvelopeSize(uint64_t size) = 0;
    virtual uint64_t getMaxEnvelopeSize() const = 0;
    virtual void setLocale(const SOAPStringPtr& locale) = 0;
    virtual SOAPStringPtr getLocale() const = 0;
    virtual void setOperationTimeout(const SOAPStringPtr& timeout) = 0;
    virtual SOAPStringPtr getOperationTimeout() const = 0;
    virtual void setWsmanPrefix(const SOAPStringPtr& prefix) = 0;
    virtual SOAPStringPtr getWsmanPrefix(const WXNSmrPtr<SOAPElement>& element) const = 0;

    virtual WXNSmrPtr<WSAddressingEPR> getSelectorEpr(const char* name) const = 0;
    virtual void setFragmentDialect(const SOAPStringPtr& dialect) = 0;
    virtual SOAPStringPtr getFragmentDialect() const = 0;
    virtual void setFragmentDialectExpression(const SOAPStringPtr& expression) = 0;
    virtual SOAPStringPtr getFragmentDialectExpression() const = 0;
    virtual EprMap getEprMap() const = 0;
    // Takes the other info's references; names already present keep theirs.
    virtual void appendEPRs(const WXNSmrPtr<WSManagementInfo>& other) = 0;
};

#endif
