// The SAX facade's implementation over the Xerces-C SAX2 reader. Converts
// every name and text to UTF-8 and keeps, per open element, its attributes
// and the character data seen directly inside it. Each parse never reads
// external DTDs and external entities, refuses an internal DTD subset when
// asked to, keeps Xerces's entity-expansion limit and refuses elements
// nested deeper than kMaxElementDepth. Used by
// one thread at a time; separate objects may parse at once.
#ifndef WXN_SAX_XERCES_IMPL_H
#define WXN_SAX_XERCES_IMPL_H

#include <istream>
#include <string>
#include <memory>
#include <vector>

#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/TransService.hpp>
#include <xercesc/sax/EntityResolver.hpp>

#include "WXNSAXImpl.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNXMLAttributeList.h"

class WXNSAXXercesImpl : public WXNSAXImpl, public XERCES_CPP_NAMESPACE::DefaultHandler
{
public:
    // Throws WexaBaseException ("InitializationFailure") when no UTF-8
    // transcoder can be had.
    explicit WXNSAXXercesImpl(std::istream& instr);

    // Sets Xerces up on a thread of its own, for a program with other work
    // before its first document; the first reader waits for it.
    static void initializeAhead();
    // Returns once a set-up started ahead has ended and its thread is gone:
    // a program calls it before it ends.
    static void awaitInitialization();
    virtual ~WXNSAXXercesImpl();

    // Deepest element nesting a document may have; a deeper one is a parse
    // error. Far above any document the server reads.
    static constexpr size_t kMaxElementDepth = 512;

    virtual void parse();

    virtual void startElement(const XMLCh* const uri, const XMLCh* const localname,
                              const XMLCh* const qname,
                              const XERCES_CPP_NAMESPACE::Attributes& attrs);
    virtual void endElement(const XMLCh* const uri, const XMLCh* const localname,
                            const XMLCh* const qname);
    virtual void characters(const XMLCh* const chars, const XMLSize_t length);
    virtual void warning(const XERCES_CPP_NAMESPACE::SAXParseException& exc);
    virtual void error(const XERCES_CPP_NAMESPACE::SAXParseException& exc);
    virtual void fatalError(const XERCES_CPP_NAMESPACE::SAXParseException& exc);

private:
    // Answers every external entity and external DTD subset with an empty
    // document, so nothing outside the input is ever read.
    class NoExternalEntities : public XERCES_CPP_NAMESPACE::EntityResolver
    {
    public:
        virtual XERCES_CPP_NAMESPACE::InputSource* resolveEntity(const XMLCh* const publicId,
                                                                 const XMLCh* const systemId);
    };

    WXNSAXXercesImpl(const WXNSAXXercesImpl&);
    WXNSAXXercesImpl& operator=(const WXNSAXXercesImpl&);

    WXNString _toUTF8(const XMLCh* text);
    WXNString _toUTF8(const XMLCh* text, XMLSize_t length);
    // Appends the UTF-8 form of text to out.
    void _appendUTF8(const XMLCh* text, XMLSize_t length, std::string& out);
    // Names repeat throughout a document: convert each once.
    // The result stays valid until the next call.
    const WXNString& _nameToUTF8(const XMLCh* name);
    void _throwParseError(const char* kind, const XERCES_CPP_NAMESPACE::SAXParseException& exc);

    // One entry per open element; entries past _depth keep their capacity
    // for reuse by the next element at that depth.
    std::vector<std::string> _characterData;
    size_t _depth;
    WXNSmrPtr<XERCES_CPP_NAMESPACE::SAX2XMLReader> _parser;
    WXNSmrPtr<XERCES_CPP_NAMESPACE::SecurityManager> _securityManager;
    // The attribute list of each open element, by depth; lists past the
    // current depth are kept for reuse.
    std::vector<std::unique_ptr<WXNXMLAttributeList> > _attributesStack;
    XERCES_CPP_NAMESPACE::XMLTranscoder* transcoder;
    NoExternalEntities _entityResolver;
    std::string _utf8;
    std::string _ascii;

    struct NameCacheEntry
    {
        std::u16string key;
        WXNString value;
    };
    static const size_t kNameCacheSize = 256;
    std::vector<NameCacheEntry> _nameCache;
};

#endif
