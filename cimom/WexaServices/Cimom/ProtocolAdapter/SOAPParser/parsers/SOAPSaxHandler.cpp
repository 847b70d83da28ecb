#include "SOAPSaxHandler.h"

#include <string>

#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/sax2/Attributes.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "SOAPDefinitions.h"
#include "SOAPSenderFault.h"
#include "WexaBaseException.h"

XERCES_CPP_NAMESPACE_USE

namespace {

enum LastCallback { NONE = 0, START_TAG = 1, END_TAG = 2 };

const XMLSize_t TRANSCODER_BLOCK_SIZE = 16384;

bool hasText(const SOAPStringPtr& text)
{
    return !text.IsNull() && !text->empty();
}

}  // namespace

SOAPSaxHandler::SOAPSaxHandler(const WXNSmrPtr<MessageContextBase>& context)
    : mptr_msgCtx(context), m_lastCallback(NONE), m_documentStart(false), mptr_transcoder(nullptr),
      m_locator(nullptr), m_nodeCount(0)
{
    init(WXNSmrPtr<SOAPMessageFactory>());
}

SOAPSaxHandler::SOAPSaxHandler(SAX2XMLReader*, const WXNSmrPtr<SOAPMessageFactory>& factory)
    : m_lastCallback(NONE), m_documentStart(false), mptr_transcoder(nullptr), m_locator(nullptr),
      m_nodeCount(0)
{
    init(factory);
}

SOAPSaxHandler::~SOAPSaxHandler()
{
    delete mptr_transcoder;
}

void SOAPSaxHandler::init(const WXNSmrPtr<SOAPMessageFactory>& factory)
{
    m_documentStart = false;
    mptr_rootElement = new SOAPElement();
    mptr_next = WXNSmrPtr<SOAPParserBase>();
    m_currentElement.push_back(mptr_rootElement);
    mptr_soapMessageFactory = factory;
    if (mptr_soapMessageFactory.IsNull())
        mptr_soapMessageFactory = SOAPMessageFactory::newInstance(SOAPDefinitions::SOAP_1_2_PROTOCOL);
    XMLTransService::Codes result = XMLTransService::Ok;
    mptr_transcoder = XMLPlatformUtils::fgTransService->makeNewTranscoderFor(
        XMLUni::fgUTF8EncodingString, result, TRANSCODER_BLOCK_SIZE, XMLPlatformUtils::fgMemoryManager);
    if (!mptr_transcoder || result != XMLTransService::Ok) {
        delete mptr_transcoder;
        mptr_transcoder = nullptr;
        throw WexaBaseException("InitializationFailure", "SOAPSaxHandler()",
                                "XMLPlatformUtils::fgTransService->makeNewTranscoderFor()",
                                "Failed to create UTF-8 transcoder", 0);
    }
}

WXNSmrPtr<SOAPMessage> SOAPSaxHandler::getSOAPMessage()
{
    // No envelope began (another document element, or none at all).
    if (mptr_soapParser.IsNull())
        return WXNSmrPtr<SOAPMessage>();
    return mptr_soapParser->getSOAPMessage();
}

void SOAPSaxHandler::transcodeInto(const XMLCh* text, XMLSize_t length, SOAPString& out)
{
    if (length == 0)
        return;
    const size_t start = out.size();
    // Four bytes per character always suffice for UTF-8.
    out.resize(start + length * 4 + 1);
    XMLSize_t eaten = 0;
    XMLSize_t produced = 0;
    while (eaten < length) {
        XMLSize_t chunkEaten = 0;
        const XMLSize_t bytes = mptr_transcoder->transcodeTo(
            text + eaten, length - eaten, reinterpret_cast<XMLByte*>(&out[start + produced]),
            out.size() - start - produced, chunkEaten, XMLTranscoder::UnRep_RepChar);
        if (chunkEaten == 0)
            break;
        eaten += chunkEaten;
        produced += bytes;
    }
    out.resize(start + produced);
}

SOAPStringPtr SOAPSaxHandler::trasncodeToString(const XMLCh* const text)
{
    SOAPStringPtr result(new SOAPString());
    if (text)
        transcodeInto(text, XMLString::stringLen(text), *result);
    return result;
}

const SOAPStringPtr& SOAPSaxHandler::sharedText(const XMLCh* text, XMLSize_t length)
{
    m_nameBuffer.clear();
    transcodeInto(text, length, m_nameBuffer);
    for (const SOAPStringPtr& known : m_sharedTexts) {
        if (*known == m_nameBuffer)
            return known;
    }
    if (m_sharedTexts.size() == SHARED_TEXTS)
        m_sharedTexts.erase(m_sharedTexts.begin());
    m_sharedTexts.push_back(SOAPStringPtr(new SOAPString(m_nameBuffer)));
    return m_sharedTexts.back();
}

SOAPStringPtr SOAPSaxHandler::sharedName(const XMLCh* text, XMLSize_t length)
{
    m_nameBuffer.clear();
    transcodeInto(text, length, m_nameBuffer);
    const auto known = m_sharedNames.find(m_nameBuffer);
    if (known != m_sharedNames.end())
        return known->second;
    SOAPStringPtr name(new SOAPString(m_nameBuffer));
    if (m_sharedNames.size() < SHARED_NAMES)
        m_sharedNames.emplace(m_nameBuffer, name);
    return name;
}

// Split at the first ':' as SOAPQName does; the prefixes and namespaces of a
// document are few, so their strings are shared between the names.
WXNSmrPtr<SOAPQName> SOAPSaxHandler::makeName(const XMLCh* const qname, const XMLCh* const uri)
{
    const XMLSize_t length = XMLString::stringLen(qname);
    XMLSize_t colon = 0;
    while (colon < length && qname[colon] != chColon)
        ++colon;
    const SOAPStringPtr ns = sharedText(uri, XMLString::stringLen(uri));
    if (colon == length)
        return WXNSmrPtr<SOAPQName>(new SOAPQName(sharedName(qname, length), sharedNull<SOAPString>(), ns));
    const SOAPStringPtr prefix = sharedText(qname, colon);
    return WXNSmrPtr<SOAPQName>(new SOAPQName(sharedName(qname + colon + 1, length - colon - 1), prefix, ns));
}

void SOAPSaxHandler::startDocument()
{
    m_documentStart = true;
}

void SOAPSaxHandler::endDocument() {}

void SOAPSaxHandler::setDocumentLocator(const Locator* const locator)
{
    m_locator = locator;
}

void SOAPSaxHandler::findSOAPVersion(const XMLCh* const uri, const XMLCh* const localname)
{
    if (!m_documentStart)
        return;
    const SOAPStringPtr local = trasncodeToString(localname);
    if (!SOAPDefinitions::equals(SOAPDefinitions::SOAP_ENVELOPE_LOCALNAME, local))
        throw SOAPException("Could not recognize it as a valid SOAP Envelope. LocalName=" + *local, 1,
                            SOAPDefinitions::SOAP_UNKNOWN_PROTOCOL);
    SOAPStringPtr ns = trasncodeToString(uri);
    if (!ns->empty() && ns->back() == '/')
        ns->pop_back();
    if (SOAPDefinitions::equals(SOAPDefinitions::URI_NS_SOAP_1_1_ENVELOPE, ns))
        mptr_soapParser = SOAPParser::newInstance(SOAPDefinitions::SOAP_1_1_PROTOCOL);
    else if (SOAPDefinitions::equals(SOAPDefinitions::URI_NS_SOAP_1_2_ENVELOPE, ns))
        mptr_soapParser = SOAPParser::newInstance(SOAPDefinitions::SOAP_1_2_PROTOCOL);
    else
        throw SOAPException("Invalid envelope version.", 1, SOAPDefinitions::SOAP_UNKNOWN_PROTOCOL);
    m_documentStart = false;
    mptr_soapParser->setNext(mptr_next);
    WXNSmrPtr<SOAPMessage> message = mptr_soapParser->getSOAPMessage();
    message->setMessageContext(mptr_msgCtx);
    if (!mptr_msgCtx.IsNull())
        mptr_msgCtx->setSOAPMessage(message.Get());
}

void SOAPSaxHandler::refuseReopened(const WXNSmrPtr<SOAPElement>& element)
{
    const SOAPElement* e = element.Get();
    const WXNSmrPtr<SOAPMessage> message = mptr_soapParser->getSOAPMessage();
    const WXNSmrPtr<SOAPEnvelope> envelope = message->getEnvelope();
    if (e != envelope.Get() && e != envelope->getHeader().Get() && e != envelope->getBody().Get())
        return;
    for (const WXNSmrPtr<SOAPElement>& open : m_currentElement) {
        if (open.Get() != e)
            continue;
        if (e == envelope.Get() && m_currentElement.back().Get() == e)
            throw SOAPException("Only one 'Envelope' element is allowed.", 1, SOAPDefinitions::SOAP_1_2_PROTOCOL);
        // Linking it would hang the object under itself.
        mptr_soapParser->raiseGrammarViolation(element, message);
    }
}

void SOAPSaxHandler::startElement(const XMLCh* const uri, const XMLCh* const localname, const XMLCh* const qname,
                                  const Attributes& attrs)
{
    findSOAPVersion(uri, localname);
    countNodes(1 + attrs.getLength());
    const WXNSmrPtr<SOAPQName> name = makeName(qname, uri);
    WXNSmrPtr<SOAPElement> element = mptr_soapParser->makeElement(name);
    refuseReopened(element);
    if (m_currentElement.size() > MAX_ELEMENT_DEPTH)
        raiseSOAPSenderFault(SOAPException("Elements are nested more than " + std::to_string(MAX_ELEMENT_DEPTH) +
                                               " levels deep.",
                                           1, mptr_soapParser->getSOAPMessage()->getSOAPMessageFactory()));
    if (hasText(m_elementValueStr)) {
        element->setCharsBeforeBegin(*m_elementValueStr);
        m_elementValueStr->clear();
    }
    m_lastCallback = START_TAG;
    addAttributesToElement(attrs, element);
    addNamespacesToElement(element);
    const WXNSmrPtr<SOAPElement>& parent = m_currentElement.back();
    parent->addChildElement(element);
    // The placeholder root dies with the handler: the document element is a
    // root of its own.
    if (m_currentElement.size() > 1)
        element->setParent(parent);
    m_currentElement.push_back(element);
    mptr_soapParser->parseElement(element, m_noMessage);
    WXNSmrPtr<SOAPParserBase> next = mptr_soapParser->getNext();
    if (!next.IsNull()) {
        WXNSmrPtr<SOAPMessage> message = getSOAPMessage();
        next->parseElement(element, message);
    }
}

void SOAPSaxHandler::addAttributesToElement(const Attributes& attrs, WXNSmrPtr<SOAPElement>& element)
{
    const XMLSize_t count = attrs.getLength();
    for (XMLSize_t i = 0; i < count; ++i) {
        const WXNSmrPtr<SOAPQName> name = makeName(attrs.getQName(i), attrs.getURI(i));
        element->addAttribute(name, trasncodeToString(attrs.getValue(i)));
    }
}

void SOAPSaxHandler::countNodes(size_t added)
{
    m_nodeCount += added;
    if (m_nodeCount > MAX_NODES)
        refuseTooManyNodes();
}

void SOAPSaxHandler::refuseTooManyNodes()
{
    raiseSOAPSenderFault(SOAPException("The message holds more than " + std::to_string(MAX_NODES) +
                                           " elements and attributes.",
                                       1, SOAPDefinitions::SOAP_1_2_PROTOCOL));
}

void SOAPSaxHandler::startPrefixMapping(const XMLCh* const prefix, const XMLCh* const uri)
{
    // A declaration costs the tree about what an attribute does.
    countNodes(1);
    m_uriVector.push_back(trasncodeToString(uri));
    m_prefixVector.push_back(trasncodeToString(prefix));
}

void SOAPSaxHandler::addNamespacesToElement(WXNSmrPtr<SOAPElement>& element)
{
    for (size_t i = 0; i < m_prefixVector.size(); ++i)
        element->addNamespaceDeclaration(*m_prefixVector[i], *m_uriVector[i]);
    m_prefixVector.clear();
    m_uriVector.clear();
}

void SOAPSaxHandler::characters(const XMLCh* const chars, const XMLSize_t length)
{
    if (length == 0)
        return;
    if (m_elementValueStr.IsNull())
        m_elementValueStr = new SOAPString();
    transcodeInto(chars, length, *m_elementValueStr);
}

void SOAPSaxHandler::endElement(const XMLCh* const, const XMLCh* const, const XMLCh* const)
{
    WXNSmrPtr<SOAPElement> element = m_currentElement.back();
    if (hasText(m_elementValueStr) && m_lastCallback == START_TAG) {
        // The element keeps this string; collection goes on in a new one.
        element->setTextValue(m_elementValueStr);
        m_elementValueStr = SOAPStringPtr();
    } else if (m_lastCallback == END_TAG) {
        element->setCharsBeforeEnd(m_elementValueStr.IsNull() ? SOAPString() : *m_elementValueStr);
    }
    if (!m_elementValueStr.IsNull())
        m_elementValueStr->clear();
    m_lastCallback = END_TAG;
    mptr_soapParser->parseEndElement(element, m_noMessage);
    WXNSmrPtr<SOAPParserBase> next = mptr_soapParser->getNext();
    if (!next.IsNull()) {
        WXNSmrPtr<SOAPMessage> message = getSOAPMessage();
        next->parseEndElement(element, message);
    }
    m_currentElement.pop_back();
}

void SOAPSaxHandler::errorXml(const char* prefix, XMLFileLoc line, XMLFileLoc column, const SOAPString& text)
{
    const SOAPString message = SOAPString(prefix) + ", line " + std::to_string(line) + ", char " +
                               std::to_string(column) + ", Message " + text;
    raiseSOAPSenderFault(SOAPException(message, 1, SOAPDefinitions::SOAP_1_2_PROTOCOL));
}

void SOAPSaxHandler::errorXml(const SAXParseException& exc, const char* prefix)
{
    errorXml(prefix, exc.getLineNumber(), exc.getColumnNumber(), *trasncodeToString(exc.getMessage()));
}

void SOAPSaxHandler::refuseAtLocator(const char* text)
{
    const XMLFileLoc line = m_locator ? m_locator->getLineNumber() : 0;
    const XMLFileLoc column = m_locator ? m_locator->getColumnNumber() : 0;
    errorXml("Fatal at input XML", line, column, text);
}

void SOAPSaxHandler::warning(const SAXParseException& exc)
{
    errorXml(exc, "Warning at input XML");
}

void SOAPSaxHandler::error(const SAXParseException& exc)
{
    errorXml(exc, "Error at input XML");
}

void SOAPSaxHandler::fatalError(const SAXParseException& exc)
{
    errorXml(exc, "Fatal at input XML");
}

void SOAPSaxHandler::notationDecl(const XMLCh* const, const XMLCh* const, const XMLCh* const) {}

void SOAPSaxHandler::unparsedEntityDecl(const XMLCh* const, const XMLCh* const, const XMLCh* const,
                                        const XMLCh* const)
{
}

void SOAPSaxHandler::startDTD(const XMLCh* const, const XMLCh* const, const XMLCh* const)
{
    refuseAtLocator("A DOCTYPE declaration is not allowed in a SOAP message");
}

InputSource* SOAPSaxHandler::resolveEntity(const XMLCh* const, const XMLCh* const)
{
    refuseAtLocator("External entities are not allowed in a SOAP message");
}

WXNSmrPtr<SOAPElement> SOAPSaxHandler::makeSOAPElement(const XMLCh* const uri, const XMLCh* const,
                                                       const XMLCh* const qname, const Attributes& attrs)
{
    WXNSmrPtr<SOAPElement> element = SOAPElement::makeElement(trasncodeToString(qname), trasncodeToString(uri));
    addAttributesToElement(attrs, element);
    return element;
}

SOAPString SOAPSaxHandler::transcodeEscapedChars(const SOAPString& text)
{
    SOAPString out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '&')
            out += "&amp;";
        else
            out += c;
    }
    return out;
}

SOAPString SOAPSaxHandler::trim(const SOAPString& text)
{
    static const char* const BLANKS = "\n\t\v\f\r ";
    const size_t first = text.find_first_not_of(BLANKS);
    if (first == SOAPString::npos)
        return SOAPString();
    return text.substr(first, text.find_last_not_of(BLANKS) - first + 1);
}
