#include "WSManagementInfo10.h"

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/util/XMLUni.hpp>

#include <algorithm>
#include <iterator>
#include <memory>

#include "CWSManFaultCode.h"
#include "Contexts.h"
#include "IPropertyDef.h"
#include "IWexaClass.h"
#include "MessageContext.h"
#include "SOAPAdapterManager.h"
#include "SOAPDefinitions.h"
#include "SOAPMessageFactory.h"
#include "SOAPParserChain.h"
#include "WSManCimLookup.h"
#include "WSManConstants.h"
#include "WSManUtil.h"

XERCES_CPP_NAMESPACE_USE

namespace {

const uint64_t NOT_GIVEN_64 = std::numeric_limits<uint64_t>::max();
const char* const SELECTOR_NAME = WSManConstants::WS_MANAGEMENT_SELECTOR_NAME_LOCALNAME;

// Depth of the embedded references being read on this thread.
thread_local int embeddedDepth = 0;

struct DepthGuard {
    DepthGuard() { ++embeddedDepth; }
    ~DepthGuard() { --embeddedDepth; }
};

unsigned char folded(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u - 'A' + 'a') : u;
}

// The property of the class named so, in any case.
const qumo::IPropertyDef* propertyNamed(const IWexaClass& cls, const SOAPString& name)
{
    const WXNString wanted(name.data(), name.size());
    IPropertyDefIteratorRef defs = cls.getPropertyDefs(true);
    if (defs.get() == nullptr)
        return cls.findPropertyDef(wanted, true);
    while (defs->hasNext()) {
        const qumo::IPropertyDef& def = defs->next();
        if (def.getName().equalsIgnoreCase(wanted))
            return &def;
    }
    return nullptr;
}

// Every name of the map that names a property of the class, spelled as
// the class declares it, so that what follows (the name checks, the key
// bindings handed on) meets the declared names alone.
void spellAsDeclared(WSManagementInfo::EprMap& map, const IWexaClass& cls)
{
    for (auto it = map.begin(); it != map.end();) {
        auto next = std::next(it);
        const qumo::IPropertyDef* def = propertyNamed(cls, it->first);
        if (def != nullptr) {
            const WXNString& declared = def->getName();
            const SOAPString spelled(declared.data(), declared.length());
            if (spelled != it->first) {
                auto node = map.extract(it);
                node.key() = spelled;
                map.insert(std::move(node));
            }
        }
        it = next;
    }
}

void spellAsDeclared(WSManagementInfo::SelectorList& list, const IWexaClass& cls)
{
    for (auto& selector : list) {
        const qumo::IPropertyDef* def = propertyNamed(cls, selector.first);
        if (def != nullptr)
            selector.first = SOAPString(def->getName().data(), def->getName().length());
    }
}

bool sameName(const SOAPString& a, const SOAPString& b)
{
    return !SelectorNameLess()(a, b) && !SelectorNameLess()(b, a);
}

// The value given last for the name, null when it is not given.
SOAPStringPtr lastValue(const WSManagementInfo::SelectorList& list, const SOAPString& name, bool& given)
{
    given = false;
    SOAPStringPtr value;
    for (const auto& selector : list) {
        if (sameName(selector.first, name)) {
            given = true;
            value = selector.second;
        }
    }
    return value;
}

// Counts the top-level elements of a selector text and names the first.
class TopLevelCounter : public DefaultHandler {
public:
    void startElement(const XMLCh* const, const XMLCh* const, const XMLCh* const qname,
                      const Attributes&) override
    {
        if (_depth++ == 0) {
            ++_roots;
            char* name = XMLString::transcode(qname);
            _rootName = name;
            XMLString::release(&name);
        }
    }
    void endElement(const XMLCh* const, const XMLCh* const, const XMLCh* const) override { --_depth; }
    // No DOCTYPE: it could name an external entity or DTD.
    void startDTD(const XMLCh* const, const XMLCh* const, const XMLCh* const) override { _doctype = true; }

    int roots() const { return _doctype ? 0 : _roots; }
    std::string rootLocalName() const
    {
        std::string::size_type colon = _rootName.find(':');
        return colon == std::string::npos ? _rootName : _rootName.substr(colon + 1);
    }

private:
    int _depth = 0;
    int _roots = 0;
    bool _doctype = false;
    std::string _rootName;
};

// True when text is one element and nothing else: no declaration, no
// DOCTYPE, no processing instruction, no second element.
bool isOneElement(const SOAPString& text, const char* localName)
{
    std::string::size_type start = text.find_first_not_of(" \t\r\n");
    if (start == std::string::npos || text[start] != '<' || start + 1 >= text.size() || text[start + 1] == '?' ||
        text[start + 1] == '!')
        return false;
    try {
        std::unique_ptr<SAX2XMLReader> reader(XMLReaderFactory::createXMLReader());
        reader->setFeature(XMLUni::fgSAX2CoreNameSpaces, false);
        reader->setFeature(XMLUni::fgXercesLoadExternalDTD, false);
        TopLevelCounter counter;
        reader->setContentHandler(&counter);
        reader->setErrorHandler(&counter);
        reader->setLexicalHandler(&counter);
        MemBufInputSource source(reinterpret_cast<const XMLByte*>(text.data()), text.size(), "selector");
        reader->parse(source);
        return reader->getErrorCount() == 0 && counter.roots() == 1 && counter.rootLocalName() == localName;
    } catch (const XMLException&) {
    } catch (const SAXException&) {
    } catch (const OutOfMemoryException&) {
    }
    return false;
}

// The message that gives a fault its SOAP version: the request, or a SOAP
// 1.2 message when none is known.
WXNSmrPtr<SOAPMessage> versionOf(const WXNSmrPtr<SOAPMessage>& message)
{
    if (!message.IsNull() && !message->getSOAPMessageFactory().IsNull())
        return message;
    WXNSmrPtr<SOAPMessage> carrier(new SOAPMessage());
    carrier->setSOAPMessageFactory(makeDynCast<SOAPMessageFactoryBase>(SOAPMessageFactory::newInstance(1)));
    return carrier;
}

[[noreturn]] void invalidSelectors(const WXNSmrPtr<SOAPMessage>& message, const SOAPString& reason)
{
    std::string prefix;
    std::string ns;
    const std::string subcode = CWSManFaultCode::getSubcodeValue(WSMAN_FAULT_INVALID_SELECTORS, prefix, ns);
    throw WSManUtil::createException(versionOf(message), subcode, 3, reason, SOAPDefinitions::SOAP_LOCALE_US,
                                     WSManConstants::WS_MANAGEMENT_ERROR_INVALID_VALUE_URI, prefix, ns);
}

}  // namespace

WSManagementInfo10::WSManagementInfo10()
    : m_requestTotalCount(false),
      m_optimizeEnumeration(false),
      m_maxElements(NOT_GIVEN_64),
      m_isIdentifyRequest(false),
      m_maxEnvelopeSize(static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
{
}

WSManagementInfo10::~WSManagementInfo10() {}

SOAPStringPtr WSManagementInfo10::getResourceURIText() const
{
    if (mptr_resourceUriElement.IsNull())
        return SOAPStringPtr();
    return mptr_resourceUriElement->getTextValue();
}

SOAPStringPtr WSManagementInfo10::getTargetCIMClass() const
{
    SOAPStringPtr uri = getResourceURIText();
    if (uri.IsNull())
        return SOAPStringPtr();
    std::string::size_type slash = uri->rfind('/');
    if (slash == std::string::npos)
        return SOAPStringPtr();
    return SOAPStringPtr(new SOAPString(uri->substr(slash + 1)));
}

SOAPStringPtr WSManagementInfo10::getFromSelectorSet(const SOAPStringPtr& name) const
{
    if (name.IsNull())
        return SOAPStringPtr();
    return getFromSelectorSet(*name);
}

SOAPStringPtr WSManagementInfo10::getFromSelectorSet(const SOAPString& name) const
{
    if (mptr_selectorSetElement.IsNull())
        return SOAPStringPtr();
    bool given = false;
    return lastValue(m_selectorSet, name, given);
}

void WSManagementInfo10::setSelectorSet(const WXNSmrPtr<SOAPElement>& element, const EprMap& eprs,
                                        const WXNSmrPtr<SOAPMessage>& message)
{
    mptr_selectorSetElement = element;
    m_eprMap = eprs;

    SOAPStringPtr cimNamespace;
    const SOAPElement::ChildVector& children = element->getChildElementVectorReference();
    for (const WXNSmrPtr<SOAPElement>& child : children) {
        if (child.IsNull() || child->getQname()->localNameRef() != WSManConstants::WS_MANAGEMENT_SELECTOR_LOCALNAME)
            continue;
        SOAPStringPtr name = child->hasAttributeWithLocalName(SELECTOR_NAME, false);
        if (name.IsNull())
            continue;  // refused when the Selector closed
        SOAPStringPtr value = child->getTextValue();
        const bool isNamespace = sameName(*name, WSManConstants::WS_MANAGEMENT_CIM_NAMESPACE_SELECTOR);
        if (isNamespace && !value.IsNull())
            cimNamespace = value;
        m_selectorSet.emplace_back(isNamespace ? SOAPString(WSManConstants::WS_MANAGEMENT_CIM_NAMESPACE_SELECTOR) : *name,
                                   value);
    }

    // A filter's selector set names no namespace: the header's applies.
    if (cimNamespace.IsNull()) {
        bool given = false;
        cimNamespace = lastValue(m_selectorSet, WSManConstants::WS_MANAGEMENT_CIM_NAMESPACE_SELECTOR, given);
    }
    SOAPStringPtr className = getTargetCIMClass();
    if (cimNamespace.IsNull() || className.IsNull())
        return;
    // A class the repository does not have is the operation's fault to
    // report, once, as the client's.
    WXNSmrPtr<IWexaClass> cls;
    try {
        cls = WSManCimLookup::getClass(*cimNamespace, *className);
    } catch (...) {
        return;
    }
    if (cls.IsNull())
        return;
    spellAsDeclared(m_selectorSet, *cls);
    spellAsDeclared(m_eprMap, *cls);
    for (const WXNSmrPtr<SOAPElement>& child : children) {
        if (child.IsNull() || child->getQname()->localNameRef() != WSManConstants::WS_MANAGEMENT_SELECTOR_LOCALNAME)
            continue;
        SOAPStringPtr name = child->hasAttributeWithLocalName(SELECTOR_NAME, false);
        SOAPStringPtr value = child->getTextValue();
        if (name.IsNull() || value.IsNull())
            continue;
        const qumo::IPropertyDef* property = propertyNamed(*cls, *name);
        if (property == nullptr || property->findQualifier("Reference", false) == nullptr)
            continue;
        const WXNString& declared = property->getName();
        m_eprMap[SOAPString(declared.data(), declared.length())] = parseEmbeddedEPR(*value, message);
    }
}

bool SelectorNameLess::operator()(const SOAPString& a, const SOAPString& b) const
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return folded(x) < folded(y); });
}

WXNSmrPtr<WSAddressingEPR> WSManagementInfo10::parseEmbeddedEPR(const SOAPString& text,
                                                                const WXNSmrPtr<SOAPMessage>& message)
{
    if (embeddedDepth >= MAX_EMBEDDED_EPR_DEPTH)
        invalidSelectors(message, "Endpoint references are embedded too deeply in the selectors.");
    if (!isOneElement(text, WSManConstants::WS_ADDRESSING_ENDPOINT_REFERENCE))
        invalidSelectors(message, "A reference selector does not hold one EndpointReference element.");

    const std::string document = std::string("<s:Envelope xmlns:s=\"") + SOAPDefinitions::URI_NS_SOAP_1_2_ENVELOPE +
                                 "\" xmlns:a=\"" + WSManConstants::URI_NS_ADDRESSING_2004_08_SUBMISSION +
                                 "\" xmlns:w=\"" + WSManConstants::URI_NS_MANAGEMENT_XSD_1_0 +
                                 "\"><s:Header><a:To>http://localhost:5985/wsman</a:To>"
                                 "<w:MaxEnvelopeSize s:mustUnderstand=\"true\">999999</w:MaxEnvelopeSize>"
                                 "</s:Header><s:Body>" +
                                 text + "</s:Body></s:Envelope>";
    WXNSmrPtr<qumo::ws::SOAPParserChain> chain(new qumo::ws::SOAPParserChain());
    WXNSmrPtr<qumo::ws::Contexts> contexts(new qumo::ws::Contexts());
    qumo::ws::SOAPAdapterManager::getInstance()->addParsers(chain, contexts);
    {
        DepthGuard depth;
        chain->parse(document);
    }
    if (chain->getErrorCount() > 0)
        throw WSManUtil::createSenderException(versionOf(message), "Invalid input XML.");
    WXNSmrPtr<MessageContext> context = WSManUtil::getMessageContext(chain->getSOAPMessage());
    if (context.IsNull() || context->getWSAddressingMessageInfo().IsNull())
        return WXNSmrPtr<WSAddressingEPR>();
    return context->getWSAddressingMessageInfo()->getEpr();
}

void WSManagementInfo10::setFilterSet(const WXNSmrPtr<SOAPElement>&)
{
    m_filterSet.clear();
    for (const auto& selector : m_selectorSet) {
        if (selector.first != WSManConstants::WS_MANAGEMENT_CIM_NAMESPACE_SELECTOR)
            m_filterSet.push_back(selector);
    }
}

WXNSmrPtr<WSAddressingEPR> WSManagementInfo10::getSelectorEpr(const char* name) const
{
    if (name == nullptr)
        return WXNSmrPtr<WSAddressingEPR>();
    EprMap::const_iterator it = m_eprMap.find(name);
    return it == m_eprMap.end() ? WXNSmrPtr<WSAddressingEPR>() : it->second;
}

void WSManagementInfo10::appendEPRs(const WXNSmrPtr<WSManagementInfo>& other)
{
    if (other.IsNull())
        return;
    EprMap theirs = other->getEprMap();
    m_eprMap.insert(theirs.begin(), theirs.end());
}

SOAPStringPtr WSManagementInfo10::getWsmanPrefix(const WXNSmrPtr<SOAPElement>& element) const
{
    if (element.IsNull())
        return mptr_prefix;
    SOAPStringPtr prefix = element->getNamespacePrefix(WSManConstants::URI_NS_MANAGEMENT_XSD_1_0, true);
    if (prefix.IsNull() || prefix->empty())
        prefix = element->getNamespacePrefix(WSManConstants::URI_NS_MANAGEMENT_1_0, true);
    if (prefix.IsNull() || prefix->empty())
        return mptr_prefix;
    return prefix;
}
