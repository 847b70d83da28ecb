#include "AtomSaxHandler.h"

#include <memory>
#include <sstream>
#include <stdexcept>

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/sax/Locator.hpp>
#include <xercesc/sax/SAXException.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/sax2/Attributes.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "AtomXmlReader.h"
#include "FactoryImpl.h"
#include "TavraException.h"
#include "WexaBaseException.h"

XERCES_CPP_NAMESPACE_USE

namespace tavra {
namespace parsers {

WXNCriticalSection AtomSaxHandler::xercesLock;

namespace {

const XMLSize_t TRANSCODER_BLOCK_SIZE = 0x4000;
const char* const INVALID_INPUT = "Invalid input XML.";

// The library's message in the local code page.
std::string localMessage(const XMLCh* message) {
    if (!message)
        return std::string();
    char* text = XMLString::transcode(message);
    std::string result(text ? text : "");
    XMLString::release(&text);
    return result;
}

}  // namespace

void AtomSaxHandler::initialize() {
    WXNCriticalSectionGuard guard(xercesLock);
    XMLPlatformUtils::Initialize(XMLUni::fgXercescDefaultLocale, nullptr, nullptr, XMLPlatformUtils::fgMemoryManager);
}

AtomSaxHandler::AtomSaxHandler()
    : m_parser(nullptr),
      mptr_transcoder(nullptr),
      mptr_Factory(new model::FactoryImpl()),
      m_lastCallback(0),
      m_locator(nullptr) {
    mptr_atomParser = new AtomParserImpl(mptr_Factory);
    m_rootElement = mptr_Factory->newElement();
    m_currentElement.push(m_rootElement);
    m_parser = new AtomXmlReader(XMLPlatformUtils::fgMemoryManager);
    XMLTransService::Codes code = XMLTransService::Ok;
    mptr_transcoder = XMLPlatformUtils::fgTransService->makeNewTranscoderFor("UTF-8", code, TRANSCODER_BLOCK_SIZE);
    if (!mptr_transcoder || code != XMLTransService::Ok) {
        delete mptr_transcoder;
        delete m_parser;
        throw WexaBaseException("InitializationFailure", "AtomSaxHandler()",
                                "XMLPlatformUtils::fgTransService->makeNewTranscoderFor()",
                                "Failed to create UTF-8 transcoder", 0);
    }
}

AtomSaxHandler::~AtomSaxHandler() {
    delete m_parser;
    delete mptr_transcoder;
}

void AtomSaxHandler::parse(const std::string& body) { parse(body.data(), body.size()); }

void AtomSaxHandler::parse(const char* buffer, unsigned long length) {
    m_parser->setContentHandler(this);
    m_parser->setErrorHandler(this);
    // A body is read on its own: no document type, no external DTD, entity
    // or schema is ever loaded.
    m_parser->setLexicalHandler(this);
    m_parser->setEntityResolver(this);
    m_parser->setFeature(XMLUni::fgXercesLoadExternalDTD, false);
    m_parser->setFeature(XMLUni::fgXercesDisableDefaultEntityResolution, true);
    m_parser->setFeature(XMLUni::fgXercesLoadSchema, false);
    MemBufInputSource source(reinterpret_cast<const XMLByte*>(buffer), length, "", false);
    std::unique_ptr<SecurityManager> security(new SecurityManager());
    m_parser->setProperty(XMLUni::fgXercesSecurityManager, security.get());
    try {
        m_parser->parse(source);
    } catch (const SAXException& e) {
        throw std::runtime_error(localMessage(e.getMessage()));
    } catch (const XMLException& e) {
        throw std::runtime_error(localMessage(e.getMessage()));
    }
}

int AtomSaxHandler::getErrorCount() const { return static_cast<int>(m_parser->getErrorCount()); }

WXNSmrPtr<atom::Feed> AtomSaxHandler::getFeed() const { return mptr_atomParser->getContext()->getFeed(); }

std::string AtomSaxHandler::trasncodeToString(const XMLCh* text) const {
    return text ? trasncodeToString(text, XMLString::stringLen(text)) : std::string();
}

std::string AtomSaxHandler::trasncodeToString(const XMLCh* text, XMLSize_t length) const {
    if (!text || length == 0)
        return std::string();
    // Four bytes per UTF-16 unit hold any UTF-8 form, plus the terminator.
    std::string out(length * 4 + 1, '\0');
    XMLSize_t eaten = 0;
    const XMLSize_t written = mptr_transcoder->transcodeTo(text, length, reinterpret_cast<XMLByte*>(&out[0]),
                                                           out.size() - 1, eaten, XMLTranscoder::UnRep_RepChar);
    out.resize(written);
    const std::string::size_type zero = out.find('\0');
    if (zero != std::string::npos)
        out.resize(zero);
    return out;
}

void AtomSaxHandler::startPrefixMapping(const XMLCh* const prefix, const XMLCh* const uri) {
    m_uriVector.push_back(WXNSmrPtr<std::string>(new std::string(trasncodeToString(uri))));
    m_prefixVector.push_back(WXNSmrPtr<std::string>(new std::string(trasncodeToString(prefix))));
}

void AtomSaxHandler::startElement(const XMLCh* const uri, const XMLCh* const, const XMLCh* const qname,
                                  const Attributes& attrs) {
    // The root container is on the stack too.
    if (m_currentElement.size() > MAX_DEPTH) {
        std::ostringstream message;
        message << "Error at input XML, line " << (m_locator ? m_locator->getLineNumber() : 0) << ", char "
                << (m_locator ? m_locator->getColumnNumber() : 0) << ", Message elements nested deeper than "
                << MAX_DEPTH << " levels";
        TavraException::throwException("AtomSaxHandler::startElement", message.str().c_str());
    }
    WXNSmrPtr<xml::QName> name(new xml::QName(trasncodeToString(qname), trasncodeToString(uri)));
    WXNSmrPtr<xml::Element> element = mptr_Factory->newElement(name);
    if (!m_elementValueStr.IsNull())
        m_elementValueStr = WXNSmrPtr<std::string>();
    m_lastCallback = 1;
    for (XMLSize_t i = 0; i < attrs.getLength(); ++i) {
        WXNSmrPtr<xml::QName> attrName(
            new xml::QName(trasncodeToString(attrs.getQName(i)), trasncodeToString(attrs.getURI(i))));
        element->addAttribute(attrName, WXNSmrPtr<std::string>(new std::string(trasncodeToString(attrs.getValue(i)))));
    }
    for (std::size_t i = 0; i < m_prefixVector.size(); ++i)
        element->addNamespaceDeclaration(*m_prefixVector[i], *m_uriVector[i]);
    m_prefixVector.clear();
    m_uriVector.clear();
    WXNSmrPtr<xml::Element> parent = m_currentElement.top();
    parent->addChild(element);
    element->setParent(parent);
    m_currentElement.push(element);
    mptr_atomParser->parseElement(element);
}

void AtomSaxHandler::endElement(const XMLCh* const, const XMLCh* const, const XMLCh* const) {
    WXNSmrPtr<xml::Element> element = m_currentElement.top();
    if (!m_elementValueStr.IsNull() && !m_elementValueStr->empty() && m_lastCallback == 1)
        element->setText(*m_elementValueStr);
    m_elementValueStr = WXNSmrPtr<std::string>();
    m_lastCallback = 2;
    mptr_atomParser->parseEndElement(element);
    m_currentElement.pop();
}

void AtomSaxHandler::characters(const XMLCh* const chars, const XMLSize_t length) {
    if (length == 0)
        return;
    if (m_elementValueStr.IsNull())
        m_elementValueStr = WXNSmrPtr<std::string>(new std::string());
    m_elementValueStr->append(trasncodeToString(chars, length));
}

void AtomSaxHandler::warning(const SAXParseException& exc) { errorXml("Warning at input XML", exc); }

void AtomSaxHandler::error(const SAXParseException& exc) { errorXml("Error at input XML", exc); }

void AtomSaxHandler::fatalError(const SAXParseException& exc) { errorXml("Fatal at input XML", exc); }

void AtomSaxHandler::errorXml(const char* prefix, const SAXParseException& exc) {
    std::ostringstream message;
    message << prefix << ", line " << exc.getLineNumber() << ", char " << exc.getColumnNumber() << ", Message "
            << trasncodeToString(exc.getMessage());
    const std::string text = message.str();
    TavraException::throwException("AtomSaxHandler::errorXml", WXNString(text.data(), text.size()));
}

void AtomSaxHandler::refuse(const char* where) { TavraException::throwException(where, INVALID_INPUT); }

void AtomSaxHandler::startDTD(const XMLCh* const, const XMLCh* const, const XMLCh* const) {
    refuse("AtomSaxHandler::startDTD");
}

InputSource* AtomSaxHandler::resolveEntity(const XMLCh* const, const XMLCh* const) {
    refuse("AtomSaxHandler::resolveEntity");
}

}  // namespace parsers
}  // namespace tavra
