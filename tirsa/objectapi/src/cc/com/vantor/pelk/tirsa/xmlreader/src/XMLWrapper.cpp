#include "XMLWrapper.h"

#include <cstdint>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/LocalFileFormatTarget.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/TransService.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "XmlReaderLog.h"
#include "com/vantor/pelk/bexl/log/LogTypes.h"

namespace xc = XERCES_CPP_NAMESPACE;

namespace com::vantor::pelk::tirsa::xmlreader {

namespace {

const XMLCh CORE[] = {'C', 'o', 'r', 'e', 0};
const XMLCh LS[] = {'L', 'S', 0};
const char* const UTF8 = "UTF-8";

void logError(unsigned int line, const std::string& text)
{
    xmlreaderLog(bexl::log::Severity_ERROR, __FILE__, line, text);
}

// A library message as text without the transcoder, which may be the
// very thing that failed: characters outside ASCII become '?'.
std::string messageText(const XMLCh* text)
{
    std::string result;
    for (; text != nullptr && *text != 0; ++text)
        result += *text < 0x80 ? static_cast<char>(*text) : '?';
    return result;
}

// Owns the library objects an XMLCh* of TranscodeFromStr::adopt points into.
void releaseForm(XMLCh* form)
{
    if (form != nullptr)
        xc::XMLPlatformUtils::fgMemoryManager->deallocate(form);
}

class ErrorRecorder : public xc::DOMErrorHandler {
public:
    bool handleError(const xc::DOMError& error) override
    {
        if (error.getSeverity() == xc::DOMError::DOM_SEVERITY_WARNING)
            return true;
        failed = true;
        const xc::DOMLocator* where = error.getLocation();
        std::string text = "Error at file ";
        if (where != nullptr) {
            const std::string uri = narrow(where->getURI());
            text += uri.empty() ? file : uri;
            text += ", line " + std::to_string(where->getLineNumber()) + ", char " +
                    std::to_string(where->getColumnNumber());
        }
        text += "\n  Message: " + narrow(error.getMessage());
        logError(__LINE__, text);
        return false;
    }
    // The path, where the parser has no URI to tell (a file it cannot open).
    std::string file;
    bool failed = false;
};

// Every external resource (entity, DTD, schema) is refused: the default
// resolution is switched off, so a null answer fails the read.
class NoResources : public xc::DOMLSResourceResolver {
public:
    xc::DOMLSInput* resolveResource(const XMLCh*, const XMLCh*, const XMLCh*, const XMLCh*,
                                    const XMLCh*) override
    {
        return nullptr;
    }
};

template <class T>
struct Releaser {
    void operator()(T* object) const { object->release(); }
};
template <class T>
using Released = std::unique_ptr<T, Releaser<T>>;

}  // namespace

struct XMLInterface::ReadSettings {
    ErrorRecorder errors;
    NoResources resources;
    // The default entity-expansion limit.
    xc::SecurityManager security;

    void apply(xc::DOMLSParser& parser)
    {
        xc::DOMConfiguration* config = parser.getDomConfig();
        config->setParameter(xc::XMLUni::fgDOMErrorHandler, static_cast<const void*>(&errors));
        config->setParameter(xc::XMLUni::fgDOMResourceResolver,
                             static_cast<const void*>(&resources));
        config->setParameter(xc::XMLUni::fgXercesDisableDefaultEntityResolution, true);
        config->setParameter(xc::XMLUni::fgXercesLoadExternalDTD, false);
        config->setParameter(xc::XMLUni::fgXercesSchema, false);
        config->setParameter(xc::XMLUni::fgXercesLoadSchema, false);
        config->setParameter(xc::XMLUni::fgXercesSecurityManager,
                             static_cast<const void*>(&security));
        // Entity references become plain text, merged with the text
        // around them, so that an element's value is one node.
        config->setParameter(xc::XMLUni::fgDOMEntities, false);
        // Names are compared as written; the library's namespace mapping
        // also costs time in proportion to the nesting at every element.
        config->setParameter(xc::XMLUni::fgDOMNamespaces, false);
    }
};

namespace {

// CDATA sections as plain text merged with their neighbours, for the same
// reason (the parser keeps them apart). Loops only: documents nest deeply.
void mergeTexts(xc::DOMDocument& document)
{
    // The library's node iterator climbs to the root at every step.
    std::vector<xc::DOMNode*> sections;
    xc::DOMNode* node = document.getFirstChild();
    while (node != nullptr) {
        if (node->getNodeType() == xc::DOMNode::CDATA_SECTION_NODE)
            sections.push_back(node);
        if (node->getFirstChild() != nullptr) {
            node = node->getFirstChild();
            continue;
        }
        while (node != nullptr && node->getNextSibling() == nullptr)
            node = node->getParentNode();
        if (node != nullptr)
            node = node->getNextSibling();
    }
    std::vector<xc::DOMNode*> parents;
    for (xc::DOMNode* section : sections) {
        xc::DOMNode* parent = section->getParentNode();
        if (parents.empty() || parents.back() != parent)
            parents.push_back(parent);
        xc::DOMNode* text = document.createTextNode(section->getNodeValue());
        parent->replaceChild(text, section)->release();
    }
    for (xc::DOMNode* parent : parents) {
        xc::DOMNode* child = parent->getFirstChild();
        while (child != nullptr) {
            xc::DOMNode* next = child->getNextSibling();
            if (next != nullptr && child->getNodeType() == xc::DOMNode::TEXT_NODE &&
                next->getNodeType() == xc::DOMNode::TEXT_NODE) {
                static_cast<xc::DOMText*>(child)->appendData(next->getNodeValue());
                parent->removeChild(next)->release();
                continue;
            }
            child = next;
        }
    }
}

}  // namespace

XStr::XStr(const std::string& text) : form(nullptr)
{
    xc::TranscodeFromStr wide(reinterpret_cast<const XMLByte*>(text.data()), text.size(), UTF8);
    form = wide.adopt();
}

XStr::~XStr()
{
    releaseForm(form);
}

std::string narrow(const XMLCh* text, XMLSize_t length)
{
    // UTF-16 to UTF-8 by hand: a transcoder per text piece costs more than
    // the SAX parse. A lone surrogate becomes U+FFFD.
    std::string out;
    if (text == nullptr)
        return out;
    out.reserve(length);
    for (XMLSize_t i = 0; i < length; ++i) {
        uint32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

std::string narrow(const XMLCh* text)
{
    if (text == nullptr)
        return std::string();
    return narrow(text, xc::XMLString::stringLen(text));
}

XMLInterface::XMLInterface()
    : document(nullptr), builder(nullptr), initialized(0), settings(new ReadSettings)
{
}

XMLInterface::~XMLInterface()
{
    try {
        _uninitialize();
    } catch (...) {
        logError(__LINE__, "Unable to uninitialize correctly");
    }
}

void XMLInterface::releaseDocument()
{
    // A read document belongs to its parser; the empty one to the wrapper.
    if (builder != nullptr) {
        xc::DOMLSParser* held = builder;
        builder = nullptr;
        document = nullptr;
        held->release();
    } else if (document != nullptr) {
        xc::DOMDocument* held = document;
        document = nullptr;
        held->release();
    }
}

int XMLInterface::Initialize(const std::string& file, const std::string& root)
{
    fileName = file;
    rootTag = root;
    try {
        xc::XMLPlatformUtils::Initialize();
        ++initialized;
    } catch (const xc::XMLException& e) {
        logError(__LINE__, "Error during Xerces-c Initialization.\n  Exception message:" +
                               messageText(e.getMessage()));
        return 1;
    }
    xc::DOMImplementation* impl = xc::DOMImplementationRegistry::getDOMImplementation(CORE);
    if (impl == nullptr) {
        logError(__LINE__, "Requested implementation is not supported");
        return 4;
    }
    try {
        releaseDocument();
        XStr tag(rootTag);
        document = impl->createDocument(nullptr, tag.unicodeForm(), nullptr);
    } catch (const xc::OutOfMemoryException&) {
        logError(__LINE__, "OutOfMemoryException");
        return 5;
    } catch (const xc::DOMException& e) {
        logError(__LINE__, "DOMException code is:  " + std::to_string(e.code));
        return 2;
    } catch (...) {
        logError(__LINE__, "An error occurred creating the document");
        return 3;
    }
    return 0;
}

int XMLInterface::ReadFromFile()
{
    try {
        releaseDocument();
    } catch (const xc::XMLException& e) {
        logError(__LINE__, "Unable to initialize XML parser [" + std::to_string(e.getCode()) +
                               "]: " + messageText(e.getMessage()));
        return 1;
    }
    bool failed = false;
    try {
        xc::DOMImplementation* impl = xc::DOMImplementationRegistry::getDOMImplementation(LS);
        if (impl == nullptr) {
            logError(__LINE__, "Requested implementation is not supported");
            throw XMLWrapperParseFailedException();
        }
        builder = static_cast<xc::DOMImplementationLS*>(impl)->createLSParser(
            xc::DOMImplementationLS::MODE_SYNCHRONOUS, nullptr);
        settings->apply(*builder);
        settings->errors.failed = false;
        settings->errors.file = fileName;
        XStr path(fileName);
        xc::DOMDocument* read = builder->parseURI(path.unicodeForm());
        // A second attempt only where the first reported nothing.
        if (read == nullptr && !settings->errors.failed)
            read = builder->parseURI(path.unicodeForm());
        failed = settings->errors.failed;
        if (read != nullptr && !failed) {
            mergeTexts(*read);
            document = read;
            if (const xc::DOMElement* root = read->getDocumentElement())
                rootTag = narrow(root->getNodeName());
        }
    } catch (const XMLWrapperParseFailedException&) {
        failed = true;
    } catch (const xc::XMLException& e) {
        logError(__LINE__, "Error [" + std::to_string(e.getCode()) +
                               "]: " + messageText(e.getMessage()));
        failed = true;
    } catch (const xc::DOMException& e) {
        logError(__LINE__,
                 "Error [" + std::to_string(e.code) + "]: " + messageText(e.getMessage()));
        failed = true;
    } catch (...) {
        logError(__LINE__, "An error occurred during parsing\n ");
        failed = true;
    }
    if (failed || document == nullptr) {
        // Whatever the parser built stays its own until it is released.
        document = nullptr;
        throw XMLWrapperParseFailedException();
    }
    return 0;
}

int XMLInterface::WriteToFile()
{
    if (document == nullptr)
        return 1;
    try {
        xc::DOMImplementation* impl = xc::DOMImplementationRegistry::getDOMImplementation(LS);
        if (impl == nullptr) {
            logError(__LINE__, "Requested implementation is not supported");
            return 4;
        }
        xc::DOMImplementationLS* ls = static_cast<xc::DOMImplementationLS*>(impl);
        Released<xc::DOMLSSerializer> writer(ls->createLSSerializer());
        Released<xc::DOMLSOutput> output(ls->createLSOutput());
        XStr path(fileName);
        xc::LocalFileFormatTarget target(path.unicodeForm());
        output->setByteStream(&target);
        writer->write(document, output.get());
        target.flush();
    } catch (const xc::OutOfMemoryException&) {
        logError(__LINE__, "OutOfMemoryException");
        return 5;
    } catch (const xc::XMLException& e) {
        logError(__LINE__, "An error occurred during creation of output transcoder. Msg is:\n" +
                               messageText(e.getMessage()));
        return 4;
    } catch (const xc::DOMException& e) {
        logError(__LINE__, "An error occurred during creation of output transcoder. Msg is:\n" +
                               messageText(e.getMessage()));
        return 4;
    }
    return 0;
}

XMLNode XMLInterface::GetRoot()
{
    if (document == nullptr)
        return XMLNode();
    return XMLNode(document->getDocumentElement(), this);
}

xc::DOMElement* XMLInterface::createElement(const std::string& tag)
{
    if (document == nullptr)
        throw XMLWrapperNullNodeException();
    XStr name(tag);
    return document->createElement(name.unicodeForm());
}

xc::DOMText* XMLInterface::createTextNode(const std::string& text)
{
    if (document == nullptr)
        throw XMLWrapperNullNodeException();
    XStr data(text);
    return document->createTextNode(data.unicodeForm());
}

int XMLInterface::_uninitialize()
{
    releaseDocument();
    for (; initialized > 0; --initialized)
        xc::XMLPlatformUtils::Terminate();
    return 0;
}

void XMLNode::check() const
{
    if (node == nullptr || owner == nullptr)
        throw XMLWrapperNullNodeException();
}

std::string XMLNode::GetTag() const
{
    check();
    return narrow(node->getNodeName());
}

std::string XMLNode::GetName() const
{
    return GetTag();
}

std::string XMLNode::GetText() const
{
    check();
    std::string text;
    const xc::DOMNode* last = node->getLastChild();
    if (last != nullptr && last->getNodeType() == xc::DOMNode::TEXT_NODE &&
        last->getNodeValue() != nullptr)
        text = narrow(last->getNodeValue());
    if (text == "\n")
        text.clear();
    return text;
}

namespace {

// The first element from `from` on, through the sibling links, whose name
// is `name`; with `any` set, the first element.
xc::DOMNode* nextElement(xc::DOMNode* from, const XMLCh* name, bool any)
{
    for (xc::DOMNode* child = from; child != nullptr; child = child->getNextSibling()) {
        if (child->getNodeType() == xc::DOMNode::ELEMENT_NODE &&
            (any || xc::XMLString::equals(child->getNodeName(), name)))
            return child;
    }
    return nullptr;
}

}  // namespace

XMLNode XMLNode::GetFirstChild(const std::string& tag) const
{
    check();
    XStr name(tag);
    xc::DOMNode* child = nextElement(node->getFirstChild(), name.unicodeForm(), tag.empty());
    return child != nullptr ? XMLNode(child, owner) : XMLNode();
}

std::vector<XMLNode> XMLNode::GetChildren(const std::string& tag) const
{
    check();
    std::vector<XMLNode> found;
    XStr name(tag);
    for (xc::DOMNode* child = nextElement(node->getFirstChild(), name.unicodeForm(), tag.empty());
         child != nullptr;
         child = nextElement(child->getNextSibling(), name.unicodeForm(), tag.empty()))
        found.emplace_back(child, owner);
    return found;
}

std::string XMLNode::GetAttribute(const std::string& name) const
{
    check();
    const xc::DOMNamedNodeMap* attributes = node->getAttributes();
    if (attributes == nullptr)
        return std::string();
    XStr wanted(name);
    for (XMLSize_t i = 0; i < attributes->getLength(); ++i) {
        const xc::DOMNode* attribute = attributes->item(i);
        if (xc::XMLString::equals(attribute->getNodeName(), wanted.unicodeForm()))
            return narrow(attribute->getNodeValue());
    }
    return std::string();
}

XMLNode::AttributeMap XMLNode::GetAttributes() const
{
    check();
    AttributeMap all;
    const xc::DOMNamedNodeMap* attributes = node->getAttributes();
    if (attributes == nullptr)
        return all;
    for (XMLSize_t i = 0; i < attributes->getLength(); ++i) {
        const xc::DOMNode* attribute = attributes->item(i);
        all[narrow(attribute->getNodeName())] = narrow(attribute->getNodeValue());
    }
    return all;
}

bool XMLNode::hasAttributes(const xc::DOMNode* element, const AttributeMap& required)
{
    const xc::DOMElement* e = static_cast<const xc::DOMElement*>(element);
    for (const auto& wanted : required) {
        XStr name(wanted.first);
        const xc::DOMAttr* attribute = e->getAttributeNode(name.unicodeForm());
        if (attribute == nullptr || narrow(attribute->getValue()) != wanted.second)
            return false;
    }
    return true;
}

XMLNode XMLNode::FindChild(const std::string& tag, AttributeMap required) const
{
    check();
    XStr name(tag);
    // Exact names only: an empty tag finds nothing.
    for (xc::DOMNode* child = nextElement(node->getFirstChild(), name.unicodeForm(), false);
         child != nullptr; child = nextElement(child->getNextSibling(), name.unicodeForm(), false)) {
        if (hasAttributes(child, required))
            return XMLNode(child, owner);
    }
    return XMLNode();
}

XMLNode XMLNode::FindChild(const std::string& tag) const
{
    return FindChild(tag, AttributeMap());
}

XMLNode XMLNode::AddChild(const std::string& tag, AttributeMap attributes, bool reuse)
{
    check();
    if (reuse) {
        XMLNode found = FindChild(tag, attributes);
        if (found())
            return found;
    }
    xc::DOMElement* element = owner->createElement(tag);
    node->appendChild(element);
    for (const auto& attribute : attributes) {
        XStr name(attribute.first);
        XStr value(attribute.second);
        element->setAttribute(name.unicodeForm(), value.unicodeForm());
    }
    return XMLNode(element, owner);
}

XMLNode XMLNode::AddChild(const std::string& tag, bool reuse)
{
    return AddChild(tag, AttributeMap(), reuse);
}

void XMLNode::AddProperty(const std::string& tag, AttributeMap attributes,
                          const std::string& text)
{
    XMLNode element = AddChild(tag, std::move(attributes), false);
    element.node->appendChild(owner->createTextNode(text));
}

void XMLNode::AddProperty(const std::string& tag, const std::string& text)
{
    AddProperty(tag, AttributeMap(), text);
}

void XMLNode::RemoveChild(XMLNode& child)
{
    check();
    if (child.node == nullptr)
        throw XMLWrapperNullNodeException();
    xc::DOMNode* removed = node->removeChild(child.node);
    child = XMLNode();
    removed->release();
}

}  // namespace com::vantor::pelk::tirsa::xmlreader
