// tavra::parsers::AtomSaxHandler: the Atom body parser. A SAX front end over
// Xerces-C that builds a tree of model elements from the body and hands each
// element, at its start and at its end, to the element parser, which builds
// the feed.
//
// A handler serves one body on one thread: construct, parse once, read the
// feed. The feed's objects refer to the handler's model factory, so the
// handler must outlive the feed's use. A body with a document type
// declaration is refused before anything of it is loaded, no external entity
// or schema is fetched, and nesting deeper than MAX_DEPTH elements is
// refused. Call initialize() once before the first handler is built.
#ifndef TAVRA_PARSERS_ATOMSAXHANDLER_H
#define TAVRA_PARSERS_ATOMSAXHANDLER_H

#include <stack>
#include <string>
#include <vector>

#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/util/TransService.hpp>

#include "AtomParserImpl.h"
#include "Element.h"
#include "Factory.h"
#include "Parser.h"
#include "WXNCriticalSection.h"
#include "WXNSmrPtr.h"

namespace tavra {
namespace parsers {

class AtomSaxHandler : public xercesc::DefaultHandler, public Parser {
public:
    // Deepest element nesting a body may have.
    static const std::size_t MAX_DEPTH = 256;

    // Initialises the XML library under xercesLock.
    static void initialize();

    AtomSaxHandler();
    ~AtomSaxHandler() override;

    void parse(const std::string& body) override;
    void parse(const char* buffer, unsigned long length);
    int getErrorCount() const override;
    WXNSmrPtr<atom::Feed> getFeed() const override;

    void startDocument() override {}
    void endDocument() override {}
    void setDocumentLocator(const xercesc::Locator* const locator) override { m_locator = locator; }
    void startPrefixMapping(const XMLCh* const prefix, const XMLCh* const uri) override;
    void startElement(const XMLCh* const uri, const XMLCh* const localname, const XMLCh* const qname,
                      const xercesc::Attributes& attrs) override;
    void endElement(const XMLCh* const uri, const XMLCh* const localname, const XMLCh* const qname) override;
    void characters(const XMLCh* const chars, const XMLSize_t length) override;
    void warning(const xercesc::SAXParseException& exc) override;
    void error(const xercesc::SAXParseException& exc) override;
    void fatalError(const xercesc::SAXParseException& exc) override;
    void notationDecl(const XMLCh* const, const XMLCh* const, const XMLCh* const) override {}
    void unparsedEntityDecl(const XMLCh* const, const XMLCh* const, const XMLCh* const, const XMLCh* const) override {}
    // A request body never carries a document type: refused.
    void startDTD(const XMLCh* const name, const XMLCh* const publicId, const XMLCh* const systemId) override;
    // Nothing outside the body is ever read: refused.
    xercesc::InputSource* resolveEntity(const XMLCh* const publicId, const XMLCh* const systemId) override;

private:
    AtomSaxHandler(const AtomSaxHandler&) = delete;
    AtomSaxHandler& operator=(const AtomSaxHandler&) = delete;

    std::string trasncodeToString(const XMLCh* text) const;
    std::string trasncodeToString(const XMLCh* text, XMLSize_t length) const;
    [[noreturn]] void errorXml(const char* prefix, const xercesc::SAXParseException& exc);
    [[noreturn]] static void refuse(const char* where);

    xercesc::SAX2XMLReader* m_parser;
    xercesc::XMLTranscoder* mptr_transcoder;
    WXNSmrPtr<xml::Element> m_rootElement;
    std::stack<WXNSmrPtr<xml::Element> > m_currentElement;
    std::vector<WXNSmrPtr<std::string> > m_prefixVector;
    std::vector<WXNSmrPtr<std::string> > m_uriVector;
    WXNSmrPtr<Factory> mptr_Factory;
    WXNSmrPtr<AtomParserImpl> mptr_atomParser;
    WXNSmrPtr<std::string> m_elementValueStr;
    int m_lastCallback;
    const xercesc::Locator* m_locator;

    static WXNCriticalSection xercesLock;
};

}  // namespace parsers
}  // namespace tavra

#endif
