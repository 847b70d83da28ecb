// SOAPSaxHandler: the SAX2 content, error, lexical and entity handler of a
// SOAP parse. It builds the element tree (text before a start tag, text of a
// childless element and text after the last child are kept where they
// stood), detects the SOAP version at the document element and hands every
// element to the version grammar and then to the chain of adapter parsers.
// It refuses any DOCTYPE and every external entity, and turns every reader
// report into a SOAP 1.2 Sender fault. One parse, one thread.
#ifndef SOAPSAXHANDLER_H
#define SOAPSAXHANDLER_H

#include <stack>
#include <unordered_map>
#include <vector>

#include <xercesc/sax/Locator.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/util/TransService.hpp>

#include "MessageContextBase.h"
#include "SOAPMessageFactory.h"
#include "SOAPParser.h"

class SOAPSaxHandler : public XERCES_CPP_NAMESPACE::DefaultHandler {
public:
    // Open elements deeper than this end the parse with a Sender fault: the
    // model's walks and its release recurse over the tree.
    static const size_t MAX_ELEMENT_DEPTH = 1000;
    // Elements, attributes and namespace declarations each cost the tree up
    // to some 500 bytes, and the reader as much again while it parses, far
    // more than their text; past this many the parse ends with a Sender
    // fault, so that one request, read before its caller is known, takes
    // about 150 MB at most.
    static const size_t MAX_NODES = 150000;
    // The Sender fault of a message past MAX_NODES.
    [[noreturn]] static void refuseTooManyNodes();

    explicit SOAPSaxHandler(const WXNSmrPtr<MessageContextBase>& context);
    // The reader is not used.
    SOAPSaxHandler(XERCES_CPP_NAMESPACE::SAX2XMLReader* reader, const WXNSmrPtr<SOAPMessageFactory>& factory);
    virtual ~SOAPSaxHandler();

    // The grammar's message; the null-pointer error before the document
    // element was accepted.
    WXNSmrPtr<SOAPMessage> getSOAPMessage();
    void setNextHandler(const WXNSmrPtr<SOAPParserBase>& next) { mptr_next = next; }
    WXNSmrPtr<SOAPParserBase> getNextHandler() const { return mptr_next; }
    void setContextSOAPMessage(const WXNSmrPtr<MessageContextBase>& context) { mptr_msgCtx = context; }

    // ContentHandler
    void characters(const XMLCh* const chars, const XMLSize_t length) override;
    void endDocument() override;
    void endElement(const XMLCh* const uri, const XMLCh* const localname, const XMLCh* const qname) override;
    void startDocument() override;
    void startElement(const XMLCh* const uri, const XMLCh* const localname, const XMLCh* const qname,
                      const XERCES_CPP_NAMESPACE::Attributes& attrs) override;
    void startPrefixMapping(const XMLCh* const prefix, const XMLCh* const uri) override;
    void setDocumentLocator(const XERCES_CPP_NAMESPACE::Locator* const locator) override;
    // ErrorHandler
    void error(const XERCES_CPP_NAMESPACE::SAXParseException& exc) override;
    void fatalError(const XERCES_CPP_NAMESPACE::SAXParseException& exc) override;
    void warning(const XERCES_CPP_NAMESPACE::SAXParseException& exc) override;
    // DTDHandler
    void notationDecl(const XMLCh* const name, const XMLCh* const publicId, const XMLCh* const systemId) override;
    void unparsedEntityDecl(const XMLCh* const name, const XMLCh* const publicId, const XMLCh* const systemId,
                            const XMLCh* const notationName) override;
    // LexicalHandler: a SOAP message carries no DOCTYPE.
    void startDTD(const XMLCh* const name, const XMLCh* const publicId, const XMLCh* const systemId) override;
    // EntityResolver: nothing outside the body is ever read.
    XERCES_CPP_NAMESPACE::InputSource* resolveEntity(const XMLCh* const publicId,
                                                     const XMLCh* const systemId) override;

private:
    SOAPSaxHandler(const SOAPSaxHandler&) = delete;
    SOAPSaxHandler& operator=(const SOAPSaxHandler&) = delete;

    void init(const WXNSmrPtr<SOAPMessageFactory>& factory);
    void findSOAPVersion(const XMLCh* const uri, const XMLCh* const localname);
    void addAttributesToElement(const XERCES_CPP_NAMESPACE::Attributes& attrs, WXNSmrPtr<SOAPElement>& element);
    void addNamespacesToElement(WXNSmrPtr<SOAPElement>& element);
    [[noreturn]] void errorXml(const XERCES_CPP_NAMESPACE::SAXParseException& exc, const char* prefix);
    [[noreturn]] void errorXml(const char* prefix, XMLFileLoc line, XMLFileLoc column, const SOAPString& text);
    [[noreturn]] void refuseAtLocator(const char* text);
    // Adds to the count of elements and attributes; refuses past MAX_NODES.
    void countNodes(size_t added);
    // Refuses an Envelope, Header or Body object that is already open, before
    // it is linked under itself.
    void refuseReopened(const WXNSmrPtr<SOAPElement>& element);
    SOAPStringPtr trasncodeToString(const XMLCh* const text);
    WXNSmrPtr<SOAPQName> makeName(const XMLCh* const qname, const XMLCh* const uri);
    const SOAPStringPtr& sharedText(const XMLCh* text, XMLSize_t length);
    SOAPStringPtr sharedName(const XMLCh* text, XMLSize_t length);
    void transcodeInto(const XMLCh* text, XMLSize_t length, SOAPString& out);

    // Never called; kept as the handler's helpers.
    WXNSmrPtr<SOAPElement> makeSOAPElement(const XMLCh* const uri, const XMLCh* const localname,
                                           const XMLCh* const qname, const XERCES_CPP_NAMESPACE::Attributes& attrs);
    SOAPString transcodeEscapedChars(const SOAPString& text);
    SOAPString trim(const SOAPString& text);

    WXNSmrPtr<MessageContextBase> mptr_msgCtx;
    WXNSmrPtr<SOAPElement> mptr_rootElement;
    std::vector<WXNSmrPtr<SOAPElement> > m_currentElement;
    std::vector<SOAPStringPtr> m_prefixVector;
    std::vector<SOAPStringPtr> m_uriVector;
    WXNSmrPtr<SOAPMessageFactory> mptr_soapMessageFactory;
    WXNSmrPtr<SOAPParser> mptr_soapParser;
    WXNSmrPtr<SOAPParserBase> mptr_next;
    // Character data since the last tag; null or empty when there is none.
    SOAPStringPtr m_elementValueStr;
    int m_lastCallback;
    bool m_documentStart;
    XERCES_CPP_NAMESPACE::XMLTranscoder* mptr_transcoder;
    const XERCES_CPP_NAMESPACE::Locator* m_locator;
    // Recent prefixes and namespace URIs, shared by the names that use them.
    static const size_t SHARED_TEXTS = 16;
    std::vector<SOAPStringPtr> m_sharedTexts;
    SOAPString m_nameBuffer;
    // Local names, shared by the elements and attributes that repeat them;
    // new names past the cap get strings of their own.
    static const size_t SHARED_NAMES = 1024;
    std::unordered_map<SOAPString, SOAPStringPtr> m_sharedNames;
    size_t m_nodeCount;
    // Handed to the grammar, which uses its own message.
    WXNSmrPtr<SOAPMessage> m_noMessage;
};

#endif
