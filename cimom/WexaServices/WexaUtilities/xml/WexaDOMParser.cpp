#include "WexaDOMParser.h"
#include "WXNXercesPlatform.h"

#include <iostream>
#include <mutex>
#include <string>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/LocalFileInputSource.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/framework/XMLFormatter.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/EntityResolver.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/TransService.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/util/XMLUniDefs.hpp>

#include "WXNXMLError.h"
#include "WexaDOMErrHandler.h"
#include "WexaDOMFormatTarget.h"
#include "WexaXMLTags.h"

XERCES_CPP_NAMESPACE_USE

namespace {

// Answers every external entity with an empty document, so a parse never
// reads anything but the named file.
class NoExternalEntities : public EntityResolver
{
public:
    InputSource* resolveEntity(const XMLCh* const, const XMLCh* const) override
    {
        static const XMLByte nothing[] = {0};
        static const XMLCh noId[] = {0};
        return new MemBufInputSource(nothing, 0, noId, false);
    }
};

// The DOM of Xerces 3 has no node for the XML declaration: keep what the
// declaration said, as written, so that saving can write it back.
class DeclaringDOMParser : public XercesDOMParser
{
public:
    explicit DeclaringDOMParser(MemoryManager* manager)
        : XercesDOMParser(nullptr, manager, nullptr), hasDecl(false)
    {
        setLoadExternalDTD(false);
        setDisableDefaultEntityResolution(true);
        setEntityResolver(&_resolver);
        // Keeps the default entity-expansion limit in force.
        setSecurityManager(&_security);
    }

    void startDocument() override
    {
        hasDecl = false;
        version.clear();
        encoding.clear();
        standalone.clear();
        XercesDOMParser::startDocument();
    }

    void XMLDecl(const XMLCh* const versionStr, const XMLCh* const encodingStr,
                 const XMLCh* const standaloneStr, const XMLCh* const actualEncStr) override
    {
        hasDecl = true;
        version = text(versionStr);
        encoding = text(encodingStr);
        standalone = text(standaloneStr);
        XercesDOMParser::XMLDecl(versionStr, encodingStr, standaloneStr, actualEncStr);
    }

    bool hasDecl;
    std::u16string version;
    std::u16string encoding;
    std::u16string standalone;

private:
    static std::u16string text(const XMLCh* s) { return s ? std::u16string(s) : std::u16string(); }

    NoExternalEntities _resolver;
    SecurityManager _security;
};

// Local code page text of a Xerces string, as the messages want it.
std::ostream& operator<<(std::ostream& out, const XMLCh* s)
{
    if (s == nullptr || *s == 0)
        return out;
    char* local = XMLString::transcode(s);
    if (local != nullptr)
        out << local;
    XMLString::release(&local);
    return out;
}

// An empty or absent text writes nothing.
XMLFormatter& operator<<(XMLFormatter& formatter, const std::u16string& s)
{
    if (!s.empty())
        formatter << s.c_str();
    return formatter;
}

XMLFormatter& put(XMLFormatter& formatter, const XMLCh* s)
{
    if (s != nullptr && *s != 0)
        formatter << s;
    return formatter;
}

bool isEmpty(const XMLCh* s)
{
    return s == nullptr || *s == 0;
}

WXNString utf8(const XMLCh* s)
{
    if (isEmpty(s))
        return WXNString();
    TranscodeToStr out(s, "UTF-8");
    return WXNString(reinterpret_cast<const char*>(out.str()), out.length());
}

} // namespace

WexaDOMParser::WexaDOMParser() : _parser(nullptr), _wexaErrHandler(nullptr)
{
    std::lock_guard<std::mutex> hold(WXNXercesPlatform::lock());
    XMLPlatformUtils::Initialize();
}

WexaDOMParser::~WexaDOMParser()
{
    destroyParser();
    std::lock_guard<std::mutex> hold(WXNXercesPlatform::lock());
    XMLPlatformUtils::Terminate();
}

void WexaDOMParser::createParser()
{
    if (_parser != nullptr)
        return;
    _parser = new DeclaringDOMParser(XMLPlatformUtils::fgMemoryManager);
    _wexaErrHandler = new WexaDOMErrHandler();
    _parser->setErrorHandler(_wexaErrHandler);
}

void WexaDOMParser::destroyParser()
{
    delete _parser;
    _parser = nullptr;
    delete _wexaErrHandler;
    _wexaErrHandler = nullptr;
}

bool WexaDOMParser::parse(const WXNString& XmlFile)
{
    if (_parser == nullptr)
        return false;
    try {
        XMLCh* path = XMLString::transcode(XmlFile.buffer() ? XmlFile.buffer() : "");
        try {
            // A local file only: a name that looks like a URL is never fetched.
            LocalFileInputSource source(path);
            XMLString::release(&path);
            _parser->parse(source);
        } catch (...) {
            XMLString::release(&path);
            throw;
        }
    } catch (const XMLException& e) {
        std::cerr << "An error occured during parsing\n   Message: " << e.getMessage() << std::endl;
        return false;
    } catch (const DOMException& e) {
        std::cerr << "An error occured during parsing\n   Message: " << e.getMessage() << std::endl;
        return false;
    } catch (...) {
        std::cerr << "An error occured during parsing\n " << std::endl;
        return false;
    }
    return _parser->getErrorCount() == 0;
}

void WexaDOMParser::resetParser()
{
    if (_parser == nullptr)
        return;
    try {
        _parser->reset();
    } catch (...) {
        std::cerr << "error while resetting the parser" << std::endl;
    }
}

XercesDOMParser* WexaDOMParser::getParser()
{
    return _parser;
}

DOMDocument* WexaDOMParser::getDOMDocument()
{
    return _parser ? _parser->getDocument() : nullptr;
}

void WexaDOMParser::walkDOMTree(DOMNode* node, WXNSmrPtr<IWexaObject> parent)
{
    if (node == nullptr)
        return;
    switch (node->getNodeType()) {
    case DOMNode::ELEMENT_NODE: {
        WXNSmrPtr<IWexaObject> object = handleDOMElement(node, parent);
        for (DOMNode* child = node->getFirstChild(); child; child = child->getNextSibling())
            walkDOMTree(child, object);
        break;
    }
    case DOMNode::DOCUMENT_NODE:
        for (DOMNode* child = node->getFirstChild(); child; child = child->getNextSibling())
            walkDOMTree(child, WXNSmrPtr<IWexaObject>());
        break;
    default:
        break;
    }
}

WXNSmrPtr<IWexaObject> WexaDOMParser::handleDOMElement(DOMNode*, WXNSmrPtr<IWexaObject>)
{
    return WXNSmrPtr<IWexaObject>();
}

void WexaDOMParser::saveDOMTree(std::ostream& ostr)
{
    DOMDocument* document = getDOMDocument();
    if (document == nullptr)
        return;
    DeclaringDOMParser* parser = static_cast<DeclaringDOMParser*>(_parser);

    WexaDOMFormatTarget target(ostr);
    std::u16string encoding = u"UTF-8";
    if (parser->hasDecl && !parser->encoding.empty())
        encoding = parser->encoding;
    try {
        XMLFormatter formatter(encoding.c_str(), &target, XMLFormatter::NoEscapes,
                               XMLFormatter::UnRep_Fail);
        _save(document, formatter);
    } catch (const XMLException& e) {
        // A character the encoding cannot hold, or an unknown encoding.
        throw WXNXMLError(utf8(e.getMessage()));
    }
    ostr.flush();
}

void WexaDOMParser::_save(DOMNode* node, XMLFormatter& formatter)
{
    const XMLCh* name = node->getNodeName();
    switch (node->getNodeType()) {
    case DOMNode::ELEMENT_NODE: {
        formatter << XMLFormatter::NoEscapes << chOpenAngle;
        put(formatter, name);
        DOMNamedNodeMap* attributes = node->getAttributes();
        const XMLSize_t count = attributes ? attributes->getLength() : 0;
        for (XMLSize_t i = 0; i < count; ++i) {
            DOMNode* attribute = attributes->item(i);
            formatter << XMLFormatter::NoEscapes << chSpace;
            put(formatter, attribute->getNodeName());
            formatter << chEqual << chDoubleQuote << XMLFormatter::AttrEscapes;
            put(formatter, attribute->getNodeValue());
            formatter << XMLFormatter::NoEscapes << chDoubleQuote;
        }
        DOMNode* child = node->getFirstChild();
        if (child != nullptr) {
            formatter << XMLFormatter::NoEscapes << chCloseAngle;
            for (; child; child = child->getNextSibling())
                _save(child, formatter);
            formatter << XMLFormatter::NoEscapes << WexaXMLTags::gEndElement;
            put(formatter, name);
            formatter << chCloseAngle;
        } else {
            formatter << XMLFormatter::NoEscapes << chForwardSlash << chCloseAngle;
        }
        break;
    }
    case DOMNode::TEXT_NODE:
        formatter << XMLFormatter::CharEscapes;
        put(formatter, node->getNodeValue());
        formatter << XMLFormatter::NoEscapes;
        break;
    case DOMNode::CDATA_SECTION_NODE:
        formatter << XMLFormatter::NoEscapes << WexaXMLTags::gStartCDATA;
        put(formatter, node->getNodeValue());
        formatter << WexaXMLTags::gEndCDATA;
        break;
    case DOMNode::ENTITY_REFERENCE_NODE:
        formatter << XMLFormatter::NoEscapes << chAmpersand;
        put(formatter, name);
        formatter << chSemiColon;
        break;
    case DOMNode::ENTITY_NODE: {
        DOMEntity* entity = static_cast<DOMEntity*>(node);
        formatter << XMLFormatter::NoEscapes << WexaXMLTags::gStartEntity;
        put(formatter, name);
        if (!isEmpty(entity->getPublicId())) {
            formatter << WexaXMLTags::gPublic;
            put(formatter, entity->getPublicId());
            formatter << chDoubleQuote;
        }
        if (!isEmpty(entity->getSystemId())) {
            formatter << WexaXMLTags::gSystem;
            put(formatter, entity->getSystemId());
            formatter << chDoubleQuote;
        }
        if (!isEmpty(entity->getNotationName())) {
            formatter << WexaXMLTags::gNotation;
            put(formatter, entity->getNotationName());
            formatter << chDoubleQuote;
        }
        formatter << chCloseAngle;
        break;
    }
    case DOMNode::PROCESSING_INSTRUCTION_NODE:
        formatter << XMLFormatter::NoEscapes << WexaXMLTags::gStartPI;
        put(formatter, name);
        if (!isEmpty(node->getNodeValue())) {
            formatter << chSpace;
            put(formatter, node->getNodeValue());
        }
        formatter << WexaXMLTags::gEndPI;
        break;
    case DOMNode::COMMENT_NODE:
        formatter << XMLFormatter::NoEscapes << WexaXMLTags::gStartComment;
        put(formatter, node->getNodeValue());
        formatter << WexaXMLTags::gEndComment;
        break;
    case DOMNode::DOCUMENT_NODE: {
        // The declaration comes first, where the document had it.
        DeclaringDOMParser* parser = static_cast<DeclaringDOMParser*>(_parser);
        if (parser != nullptr && parser->hasDecl && node == parser->getDocument()) {
            formatter << XMLFormatter::NoEscapes << WexaXMLTags::gXMLDecl1 << parser->version
                      << WexaXMLTags::gXMLDecl2;
            put(formatter, formatter.getEncodingName());
            if (!parser->standalone.empty())
                formatter << WexaXMLTags::gXMLDecl3 << parser->standalone;
            formatter << WexaXMLTags::gXMLDecl4;
        }
        for (DOMNode* child = node->getFirstChild(); child; child = child->getNextSibling())
            _save(child, formatter);
        break;
    }
    case DOMNode::DOCUMENT_TYPE_NODE: {
        DOMDocumentType* doctype = static_cast<DOMDocumentType*>(node);
        formatter << XMLFormatter::NoEscapes << WexaXMLTags::gStartDoctype;
        put(formatter, name);
        const XMLCh* publicId = doctype->getPublicId();
        const XMLCh* systemId = doctype->getSystemId();
        if (!isEmpty(publicId)) {
            formatter << chSpace << WexaXMLTags::gPublic;
            put(formatter, publicId);
            formatter << chDoubleQuote;
            if (!isEmpty(systemId)) {
                formatter << chSpace << chDoubleQuote;
                put(formatter, systemId);
                formatter << chDoubleQuote;
            }
        } else if (!isEmpty(systemId)) {
            formatter << chSpace << WexaXMLTags::gSystem;
            put(formatter, systemId);
            formatter << chDoubleQuote;
        }
        const XMLCh* subset = doctype->getInternalSubset();
        if (!isEmpty(subset)) {
            formatter << chOpenSquare;
            put(formatter, subset);
            formatter << chCloseSquare;
        }
        formatter << chCloseAngle;
        break;
    }
    default:
        std::cerr << "Unrecognized node type = " << static_cast<int>(node->getNodeType())
                  << std::endl;
        break;
    }
}
