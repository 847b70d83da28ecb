// The simulated array's small DOM wrapper: an XMLInterface binds one file
// to one document, XMLNode handles walk it (direct children by tag,
// attributes and text as narrow UTF-8 strings) and grow it again.
//
// Reading loads no external DTD, resolves no external entity and leaves
// entity expansion to the parser's security manager, so a file names no
// other resource. Diagnostics go to the xmlreader log module at ERROR.
//
// Ownership: the wrapper owns its document (through the parser for a read
// one); nodes are borrowed handles, invalid once their wrapper is destroyed
// or its document replaced, and a removed child's node is nulled. A wrapper
// and its nodes are used by one thread at a time.
#ifndef COM_VANTOR_PELK_TIRSA_XMLREADER_XMLWRAPPER_H
#define COM_VANTOR_PELK_TIRSA_XMLREADER_XMLWRAPPER_H

#include <exception>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <xercesc/util/XercesDefs.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class DOMDocument;
class DOMElement;
class DOMLSParser;
class DOMNode;
class DOMText;
XERCES_CPP_NAMESPACE_END

namespace com::vantor::pelk::tirsa::xmlreader {

class XMLWrapperException : public std::exception {};
class XMLWrapperParseFailedException : public XMLWrapperException {};
class XMLWrapperNullNodeException : public XMLWrapperException {};

// A temporary UTF-16 copy of a narrow string.
class XStr {
public:
    explicit XStr(const std::string& text);
    XStr(const XStr&) = delete;
    XStr& operator=(const XStr&) = delete;
    ~XStr();
    const XMLCh* unicodeForm() const { return form; }

private:
    XMLCh* form;
};

// The narrow (UTF-8) form of a UTF-16 string (null gives the empty string).
std::string narrow(const XMLCh* text);
std::string narrow(const XMLCh* text, XMLSize_t length);

class XMLNode;

class XMLInterface {
public:
    XMLInterface();
    XMLInterface(const XMLInterface&) = delete;
    XMLInterface& operator=(const XMLInterface&) = delete;
    ~XMLInterface();

    // 0, or 1 (library start), 2 (DOM error), 3 (other), 4 (no "Core"
    // implementation), 5 (out of memory) for the empty document.
    int Initialize(const std::string& fileName, const std::string& rootTag);
    // 0 on success; 1 when the earlier document cannot be released.
    // Throws XMLWrapperParseFailedException when the file cannot be read
    // or is not well-formed.
    int ReadFromFile();
    // 0; 1 without a document, 4 on a library error, 5 out of memory.
    int WriteToFile();
    XMLNode GetRoot();
    XERCES_CPP_NAMESPACE::DOMElement* createElement(const std::string& tag);
    XERCES_CPP_NAMESPACE::DOMText* createTextNode(const std::string& text);
    int _uninitialize();

private:
    struct ReadSettings;
    void releaseDocument();

    XERCES_CPP_NAMESPACE::DOMDocument* document;
    XERCES_CPP_NAMESPACE::DOMLSParser* builder;
    std::string fileName;
    std::string rootTag;
    // XMLPlatformUtils::Initialize calls to balance at _uninitialize.
    int initialized;
    // The parser's error handler, resolver and security manager.
    std::unique_ptr<ReadSettings> settings;
};

class XMLNode {
public:
    typedef std::map<std::string, std::string> AttributeMap;

    XMLNode() : node(nullptr), owner(nullptr) {}
    XMLNode(XERCES_CPP_NAMESPACE::DOMNode* domNode, XMLInterface* ownerInterface)
        : node(domNode), owner(ownerInterface)
    {
    }

    std::string GetTag() const;
    std::string GetName() const;
    // The last child's value when it is a text node ("" for a lone line feed).
    std::string GetText() const;
    // An empty tag matches every element.
    XMLNode GetFirstChild(const std::string& tag) const;
    std::vector<XMLNode> GetChildren(const std::string& tag) const;
    std::string GetAttribute(const std::string& name) const;
    AttributeMap GetAttributes() const;
    XMLNode FindChild(const std::string& tag, AttributeMap required) const;
    XMLNode FindChild(const std::string& tag) const;
    XMLNode AddChild(const std::string& tag, AttributeMap attributes, bool reuse);
    XMLNode AddChild(const std::string& tag, bool reuse);
    void AddProperty(const std::string& tag, AttributeMap attributes, const std::string& text);
    void AddProperty(const std::string& tag, const std::string& text);
    void RemoveChild(XMLNode& child);

    bool operator()() const { return node != nullptr && owner != nullptr; }
    XERCES_CPP_NAMESPACE::DOMNode* getInternalNode() const { return node; }

private:
    void check() const;
    static bool hasAttributes(const XERCES_CPP_NAMESPACE::DOMNode* element,
                              const AttributeMap& required);

    XERCES_CPP_NAMESPACE::DOMNode* node;
    XMLInterface* owner;
};

}  // namespace com::vantor::pelk::tirsa::xmlreader

#endif
