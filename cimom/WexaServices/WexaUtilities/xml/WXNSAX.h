// The SAX facade every server-side XML reader is written against. Build one
// over an input stream, register handlers, call parse once. Handlers may be
// replaced from inside a callback; each event goes to the handler registered
// at that moment. External DTDs and external entities are never fetched.
// One thread at a time per facade; independent facades may run in parallel.
#ifndef WXN_SAX_H
#define WXN_SAX_H

#include <istream>

#include "WXNSAXBodyHandler.h"
#include "WXNSAXElementHandler.h"
#include "WXNSAXImpl.h"
#include "WXNSmrPtr.h"
#include "WXNXMLAttributeList.h"
#include "WXNXMLError.h"

class WXNSAX
{
public:
    // The stream is not owned and must outlive the parse.
    explicit WXNSAX(std::istream& instr);
    explicit WXNSAX(const WXNSmrPtr<WXNSAXImpl>& impl);
    virtual ~WXNSAX();

    void setStartElementHandler(WXNSAXElementHandler& handler);
    void setEndElementHandler(WXNSAXElementHandler& handler);
    void setBodyHandler(WXNSAXBodyHandler& handler);

    void setCompatibilityMode(bool on);
    bool isCompatibilityMode();
    void setStdOutputMode(bool on);
    bool isStdOutputMode();
    // For documents from outside: a document type declaration with an
    // internal subset, where entities would be declared, is a parse error,
    // so no entity but the predefined ones exists and every reference's
    // text is no longer than the reference itself. A declaration without
    // one is read as before (and its external DTD never fetched).
    void setInternalSubsetRefused(bool on);

    // Throws WXNXMLError on a parse error (malformed, truncated or
    // undecodable input, an internal subset where it is refused, or
    // elements nested deeper than 512 levels); passes on whatever a
    // handler throws.
    void parse();

private:
    WXNSAX(const WXNSAX&);
    WXNSAX& operator=(const WXNSAX&);

    WXNSmrPtr<WXNSAXImpl> _impl;
};

// The calling thread's kept reader, restarted on instr, for as long as this
// object lives: building and tearing down a reader costs about as much as
// reading a short request. While one is lent, a second on the same thread
// (a document read inside another's handlers) gets a reader of its own.
// Whoever holds get()'s reader must let it go before this object ends.
class WXNSAXThreadReader
{
public:
    explicit WXNSAXThreadReader(std::istream& instr);
    ~WXNSAXThreadReader();

    const WXNSmrPtr<WXNSAXImpl>& get() const { return _impl; }

private:
    WXNSAXThreadReader(const WXNSAXThreadReader&);
    WXNSAXThreadReader& operator=(const WXNSAXThreadReader&);

    WXNSmrPtr<WXNSAXImpl> _impl;
    bool _lent;
};

#endif
