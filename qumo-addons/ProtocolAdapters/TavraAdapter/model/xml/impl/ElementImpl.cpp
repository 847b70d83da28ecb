#include "ElementImpl.h"

#include <limits>
#include <stdexcept>

namespace tavra {
namespace xml {

ElementImpl::ElementImpl(Factory& factory_, const WXNSmrPtr<QName>& qname_)
    : factory(factory_), parent(nullptr), qname(qname_) {}

ElementImpl::ElementImpl(Factory& factory_) : factory(factory_), parent(nullptr), qname(nullptr) {}

void ElementImpl::setParent(const WXNSmrPtr<Element>& p) { parent = p.Get(); }

void ElementImpl::addChild(const WXNSmrPtr<Element>& child) { childs.push_back(child); }

WXNSmrPtr<Element> ElementImpl::getFirstChild() const {
    if (childs.empty())
        return WXNSmrPtr<Element>();
    return childs.front();
}

WXNSmrPtr<std::string> ElementImpl::getAttributeValue(const std::string& name) const {
    for (std::size_t i = 0; i < attributes.size(); ++i) {
        if (attributes[i]->localNameRef() == name)
            return attribute_values[i];
    }
    return WXNSmrPtr<std::string>();
}

WXNSmrPtr<std::string> ElementImpl::getAttributeValue(const std::string& namespaceUri,
                                                      const std::string& localName) const {
    for (std::size_t i = 0; i < attributes.size(); ++i) {
        if (attributes[i]->localNameRef() == localName && attributes[i]->namespaceUriRef() == namespaceUri)
            return attribute_values[i];
    }
    return WXNSmrPtr<std::string>();
}

WXNSmrPtr<Element> ElementImpl::removeAttribute(const std::string&) {
    // Nothing in the model removes attributes; refuse rather than pretend.
    throw std::exception();
}

void ElementImpl::addAttribute(const WXNSmrPtr<QName>& name, const WXNSmrPtr<std::string>& value) {
    attributes.push_back(name);
    attribute_values.push_back(value);
}

void ElementImpl::addAttribute(const WXNSmrPtr<QName>& name, const char* value) {
    WXNSmrPtr<std::string> copy(new std::string(value ? value : ""));
    Element& self = *this;
    self.addAttribute(name, copy);
}

void ElementImpl::addNamespaceDeclaration(const std::string& prefix, const std::string& uri) {
    namespaces[prefix] = uri;
}

std::string ElementImpl::getNamespaceURI(const std::string& prefix, bool recursive) const {
    std::map<std::string, std::string>::const_iterator it = namespaces.find(prefix);
    if (it != namespaces.end())
        return it->second;
    if (recursive && parent)
        return parent->getNamespaceURI(prefix, recursive);
    return std::string();
}

WXNSmrPtr<std::string> ElementImpl::getNamespacePrefix(const std::string& uri, bool recursive) const {
    for (std::map<std::string, std::string>::const_iterator it = namespaces.begin(); it != namespaces.end(); ++it) {
        if (it->second == uri)
            return WXNSmrPtr<std::string>(new std::string(it->first));
    }
    if (recursive && parent)
        return parent->getNamespacePrefix(uri, recursive);
    return WXNSmrPtr<std::string>();
}

WXNSmrPtr<Element> ElementImpl::findChildByLocalName(const std::string& localName) const {
    for (std::list<WXNSmrPtr<Element> >::const_iterator it = childs.begin(); it != childs.end(); ++it) {
        if ((*it)->getQName()->localNameRef() == localName)
            return *it;
    }
    return WXNSmrPtr<Element>();
}

void ElementImpl::findChildElement(const std::string& localName, const std::string& prefix,
                                   WXNSmrPtr<Element>& result) const {
    for (std::list<WXNSmrPtr<Element> >::const_iterator it = childs.begin(); it != childs.end(); ++it) {
        WXNSmrPtr<QName> name = (*it)->getQName();
        if (name->localNameRef() != localName)
            continue;
        if (name->prefixRef().empty() || name->prefixRef() == prefix) {
            result = *it;
            return;
        }
    }
}

void ElementImpl::findChildRecursively(const std::string& localName, const std::string& prefix, bool deep,
                                       WXNSmrPtr<Element>& result) const {
    findChildElement(localName, prefix, result);
    if (!result.IsNull() || !deep)
        return;
    for (std::list<WXNSmrPtr<Element> >::const_iterator it = childs.begin(); it != childs.end(); ++it) {
        WXNSmrPtr<Element> found = (*it)->getChildElementByLocalNameAndPrefix(localName, prefix, deep);
        if (!found.IsNull()) {
            result = found;
            return;
        }
    }
}

WXNSmrPtr<Element> ElementImpl::getChildElementByLocalNameAndPrefix(const std::string& localName,
                                                                     const std::string& prefix, bool deep) const {
    WXNSmrPtr<Element> result;
    findChildRecursively(localName, prefix, deep, result);
    return result;
}

bool ElementImpl::isChildOf(const std::string& localName, const std::string& uri) const {
    // The walk ends at the unnamed root container of a parsed document: it
    // has no name to match, and nothing above it belongs to the document.
    for (const Element* ancestor = parent; ancestor; ancestor = ancestor->getParent()) {
        WXNSmrPtr<QName> name = ancestor->getQName();
        if (name.IsNull())
            return false;
        if (name->localNameRef() == localName &&
            (name->namespaceUriRef().empty() || name->namespaceUriRef() == uri))
            return true;
    }
    return false;
}

std::size_t ElementImpl::streamText(std::ostream& out, const std::string& s) {
    out.write(s.data(), static_cast<std::streamsize>(s.size()));
    return s.size();
}

std::size_t ElementImpl::streamText(std::ostream& out, const WXNSmrPtr<std::string>& s) {
    if (s.IsNull())
        return 0;
    return streamText(out, *s);
}

std::size_t ElementImpl::printXML(std::ostream& out, std::size_t maxChars) {
    std::size_t count = 0;
    const std::string qualified = qname.IsNull() ? std::string() : qname->getQualifiedName();
    if (!qname.IsNull())
        count += streamText(out, "<") + streamText(out, qualified);
    for (std::map<std::string, std::string>::const_iterator it = namespaces.begin(); it != namespaces.end(); ++it) {
        if (it->first.empty())
            count += streamText(out, " xmlns");
        else
            count += streamText(out, " xmlns:") + streamText(out, it->first);
        count += streamText(out, "=\"") + streamText(out, it->second) + streamText(out, "\"");
    }
    for (std::size_t i = 0; i < attributes.size(); ++i) {
        count += streamText(out, " ");
        if (!attributes[i]->prefixRef().empty())
            count += streamText(out, attributes[i]->prefixRef()) + streamText(out, ":");
        count += streamText(out, attributes[i]->localNameRef()) + streamText(out, "=\"");
        count += streamText(out, attribute_values[i]) + streamText(out, "\"");
    }
    const bool hasContent = !text.empty() || !childs.empty();
    if (hasContent) {
        if (!qname.IsNull())
            count += streamText(out, ">");
        if (!text.empty())
            count += streamText(out, text);
    }
    for (std::list<WXNSmrPtr<Element> >::iterator it = childs.begin(); it != childs.end(); ++it) {
        if (it->IsNull())
            continue;
        count += (*it)->printXML(out, maxChars);
        if (count > maxChars)
            throw std::length_error("");
    }
    if (!hasContent) {
        if (!qname.IsNull())
            count += streamText(out, "/>");
    } else if (!qualified.empty()) {
        count += streamText(out, "</") + streamText(out, qualified) + streamText(out, ">");
    }
    return count;
}

std::size_t ElementImpl::printXML(std::ostream& out) {
    return printXML(out, std::numeric_limits<std::size_t>::max());
}

}  // namespace xml
}  // namespace tavra
