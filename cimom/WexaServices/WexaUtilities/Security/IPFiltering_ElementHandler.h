// IPFiltering_ElementHandler and IPFiltering_BodyHandler: the SAX handler
// pair that reads an IP filter database (one root element holding
// "ipaddress" elements, no attributes anywhere) into a list of texts.
// Element names compare without regard to letter case. Anything else is
// logged and thrown as WXNXMLError, which stops the parse. Entries are
// taken as they stand: no validation, duplicates kept.
//
// The trusted-client filter uses this pair as it is; the quarantine filter
// derives its own with its root element and names (LocalIPFiltering_*).
// The list is not owned and must outlive the handlers. One parse (one
// thread) at a time.
#ifndef IPFILTERING_ELEMENTHANDLER_H
#define IPFILTERING_ELEMENTHANDLER_H

#include "WXNSAXBodyHandler.h"
#include "WXNSAXElementHandler.h"
#include "WXNString.h"
#include "WXNValSlist.h"
#include "WXNXMLAttributeList.h"

class IPFiltering_ElementHandler : public WXNSAXElementHandler {
public:
    explicit IPFiltering_ElementHandler(WXNValSlist<WXNString>* trustedClientList);
    ~IPFiltering_ElementHandler() override;

    bool processStartElement(const WXNString& name, const WXNXMLAttributeList& attributes) override;
    bool processEndElement(const WXNString& name, const WXNXMLAttributeList& attributes) override;
    // The trimmed text of the element being read; kept only inside an entry.
    void setValue(const WXNString& text);

protected:
    // rootTag: the root element; handlerName: the name that starts every
    // error text; location: the log location of those texts.
    IPFiltering_ElementHandler(WXNValSlist<WXNString>* list, const char* rootTag,
                               const char* handlerName, const char* location);

private:
    IPFiltering_ElementHandler(const IPFiltering_ElementHandler&) = delete;
    IPFiltering_ElementHandler& operator=(const IPFiltering_ElementHandler&) = delete;

    void _log(const WXNString& text) const;
    [[noreturn]] void _fail(const WXNString& text) const;

    const char* const _rootTag;
    const char* const _handlerName;
    const char* const _location;
    bool _withinList;
    bool _processingIPAddress;
    WXNString _ipaddress;
    WXNValSlist<WXNString>* const _list;
};

class IPFiltering_BodyHandler : public WXNSAXBodyHandler {
public:
    // The element handler is not owned and must outlive this one.
    explicit IPFiltering_BodyHandler(IPFiltering_ElementHandler* pHandler);
    ~IPFiltering_BodyHandler() override;

    bool processBody(const WXNString& text) override;

private:
    IPFiltering_BodyHandler(const IPFiltering_BodyHandler&) = delete;
    IPFiltering_BodyHandler& operator=(const IPFiltering_BodyHandler&) = delete;

    IPFiltering_ElementHandler* const _pHandler;
};

#endif
