#include "SOAPParserMain.h"

#include <memory>
#include <stdexcept>

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/sax/SAXException.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "SOAPMarkupCounter.h"

XERCES_CPP_NAMESPACE_USE

WXNCriticalSection SOAPParserMain::xercesLock;

namespace {

std::string transcodeMessage(const XMLCh* text)
{
    char* bytes = XMLString::transcode(text);
    std::string message(bytes ? bytes : "");
    XMLString::release(&bytes);
    return message;
}

// Creating a reader costs more than parsing a request: each thread keeps the
// last one it used. The reader starts every parse afresh (its scanner,
// namespaces and error count), also after a parse that threw; what the
// parse set on it (the handlers, the security manager) is taken off again
// when it goes back.
thread_local std::unique_ptr<SAX2XMLReader> t_spareReader;

SAX2XMLReader* takeReader()
{
    if (t_spareReader)
        return t_spareReader.release();
    SAX2XMLReader* reader = XMLReaderFactory::createXMLReader(XMLPlatformUtils::fgMemoryManager, nullptr);
    // A SOAP message needs no DTD and no outside entity: nothing beyond the
    // body is ever read.
    reader->setFeature(XMLUni::fgXercesLoadExternalDTD, false);
    reader->setFeature(XMLUni::fgXercesDisableDefaultEntityResolution, true);
    return reader;
}

void giveBackReader(SAX2XMLReader* reader)
{
    reader->setContentHandler(nullptr);
    reader->setErrorHandler(nullptr);
    reader->setLexicalHandler(nullptr);
    reader->setEntityResolver(nullptr);
    reader->setProperty(XMLUni::fgXercesSecurityManager, nullptr);
    // A parser made while another of this thread's is alive has its own.
    if (t_spareReader)
        delete reader;
    else
        t_spareReader.reset(reader);
}

}  // namespace

void SOAPParserMain::initialize()
{
    WXNCriticalSectionGuard guard(xercesLock, true);
    XMLPlatformUtils::Initialize(XMLUni::fgXercescDefaultLocale, nullptr, nullptr, nullptr);
}

SOAPParserMain::SOAPParserMain(const WXNSmrPtr<MessageContextBase>& context)
    : m_context(context), m_parser(nullptr), m_handler(new SOAPSaxHandler(context))
{
    m_parser = takeReader();
}

SOAPParserMain::~SOAPParserMain()
{
    giveBackReader(m_parser);
    m_parser = nullptr;
}

void SOAPParserMain::parse(const char* buffer, size_t length)
{
    // The reader would hold a whole start tag's attributes before the
    // handler could count them.
    if (SOAPMarkupCounter::count(buffer, length, SOAPSaxHandler::MAX_NODES) > SOAPSaxHandler::MAX_NODES)
        SOAPSaxHandler::refuseTooManyNodes();
    SOAPSaxHandler* handler = m_handler.Get();
    m_parser->setContentHandler(handler);
    m_parser->setErrorHandler(handler);
    m_parser->setLexicalHandler(handler);
    m_parser->setEntityResolver(handler);
    static const XMLCh NO_SYSTEM_ID[] = {0};
    MemBufInputSource source(reinterpret_cast<const XMLByte*>(buffer), length, NO_SYSTEM_ID, false,
                             XMLPlatformUtils::fgMemoryManager);
    WXNSmrPtr<SecurityManager> securityManager(new SecurityManager());
    m_parser->setProperty(XMLUni::fgXercesSecurityManager, static_cast<void*>(securityManager));
    try {
        m_parser->parse(source);
    } catch (const XMLException& e) {
        throw std::runtime_error(transcodeMessage(e.getMessage()));
    } catch (const SAXException& e) {
        throw std::runtime_error(transcodeMessage(e.getMessage()));
    }
}

int SOAPParserMain::getErrorCount()
{
    return static_cast<int>(m_parser->getErrorCount());
}

WXNSmrPtr<SOAPParserBase> SOAPParserMain::addParser(const WXNSmrPtr<SOAPParserBase>& parser, const char* name)
{
    parser->setParserName(name ? name : "");
    if (m_handler->getNextHandler().IsNull()) {
        m_handler->setContextSOAPMessage(parser->getContext());
        m_handler->setNextHandler(parser);
    } else {
        m_lastParser->setNext(parser);
    }
    m_lastParser = parser;
    return parser;
}

WXNSmrPtr<SOAPMessage> SOAPParserMain::getSOAPMessage()
{
    return m_handler->getSOAPMessage();
}
