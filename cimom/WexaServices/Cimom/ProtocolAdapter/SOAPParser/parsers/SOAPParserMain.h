// SOAPParserMain: turns one request body into a SOAPMessage in one Xerces
// SAX2 pass. The parser chain creates one per request, adds the adapters'
// parsers (each with its context set), parses once and takes the message.
// initialize() sets Xerces up once per process under xercesLock; everything
// else belongs to the one request thread, which keeps the Xerces reader for
// its next request.
//
// parse() lets SOAPException (with its fault message, when the thrower made
// one) and the other exceptions of the parsers through; Xerces XMLException
// and SAXException become std::runtime_error with the reader's text.
#ifndef SOAPPARSERMAIN_H
#define SOAPPARSERMAIN_H

#include <cstddef>

#include <xercesc/sax2/SAX2XMLReader.hpp>

#include "MessageContextBase.h"
#include "SOAPParserBase.h"
#include "SOAPSaxHandler.h"
#include "WXNCriticalSection.h"

class SOAPParserMain {
public:
    static void initialize();

    explicit SOAPParserMain(const WXNSmrPtr<MessageContextBase>& context);
    virtual ~SOAPParserMain();

    // The buffer stays the caller's and is parsed in place.
    void parse(const char* buffer, size_t length);
    int getErrorCount();
    // Appends parser to the chain (after its name is set) and gives it back;
    // the first parser's context receives the message.
    WXNSmrPtr<SOAPParserBase> addParser(const WXNSmrPtr<SOAPParserBase>& parser, const char* name);
    WXNSmrPtr<SOAPMessage> getSOAPMessage();
    WXNSmrPtr<MessageContextBase> getMessageContext() const { return m_context; }

    static WXNCriticalSection xercesLock;

private:
    SOAPParserMain(const SOAPParserMain&) = delete;
    SOAPParserMain& operator=(const SOAPParserMain&) = delete;

    WXNSmrPtr<MessageContextBase> m_context;
    XERCES_CPP_NAMESPACE::SAX2XMLReader* m_parser;
    WXNSmrPtr<SOAPSaxHandler> m_handler;
    WXNSmrPtr<SOAPParserBase> m_lastParser;
};

#endif
