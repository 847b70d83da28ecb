// Base of the SAX facade's implementations: the input stream, the registered
// handlers (not owned; the caller keeps them alive for the parse), two
// reader options that the facade only stores and whether an internal DTD
// subset is refused. Used by one thread at a time.
#ifndef WXN_SAX_IMPL_H
#define WXN_SAX_IMPL_H

#include <cstddef>
#include <istream>

#include "WXNSAXBodyHandler.h"
#include "WXNSAXElementHandler.h"
#include "WXNString.h"
#include "WXNXMLAttributeList.h"

class WXNSAXImpl
{
public:
    explicit WXNSAXImpl(std::istream& instr);
    virtual ~WXNSAXImpl();

    // Reads the whole stream; throws WXNXMLError on a parse error and passes
    // on whatever a handler throws.
    virtual void parse() = 0;

    // Makes the object ready for another document from instr, as if newly
    // built: no handlers, default modes. A parse that failed leaves nothing
    // for the next one.
    virtual void restart(std::istream& instr);

    void setStartElementHandler(WXNSAXElementHandler& handler) { _startElementHandler = &handler; }
    void setEndElementHandler(WXNSAXElementHandler& handler) { _endElementHandler = &handler; }
    void setBodyHandler(WXNSAXBodyHandler& handler) { _bodyHandler = &handler; }

    void setCompatibilityMode(bool on) { _isCompatibilityMode = on; }
    bool isCompatibilityMode() const { return _isCompatibilityMode; }
    void setStdOutputMode(bool on) { _isStdOutput = on; }
    bool isStdOutputMode() const { return _isStdOutput; }
    // Whether a document type declaration with an internal subset is a
    // parse error (off by default).
    void setInternalSubsetRefused(bool on) { _refusesInternalSubset = on; }
    bool isInternalSubsetRefused() const { return _refusesInternalSubset; }

protected:
    // Each goes to the handler registered at the moment of the call.
    bool _handleStartElement(const WXNString& name, WXNXMLAttributeList& attributes);
    bool _handleEndElement(const WXNString& name, WXNXMLAttributeList& attributes);
    bool _handleBody(const WXNString& text);
    // An element's own character data, as read, for the body handler: by
    // default trimmed of blank, tab and line feed (carriage return stays)
    // and not delivered when nothing remains; whole when the handler asks
    // for the untrimmed text of that element and there is any.
    bool _handleCharacterData(const WXNString& elementName, const char* text, size_t length);

    std::istream* _instr;
    WXNSAXElementHandler* _startElementHandler;
    WXNSAXElementHandler* _endElementHandler;
    WXNSAXBodyHandler* _bodyHandler;
    bool _isClassicCLIResponse;
    bool _isCompatibilityMode;
    bool _isStdOutput;
    bool _refusesInternalSubset;

private:
    WXNSAXImpl(const WXNSAXImpl&);
    WXNSAXImpl& operator=(const WXNSAXImpl&);
};

#endif
