#include "SOAPElement.h"

#include <cstring>
#include <stdexcept>

namespace {

// Writes text with the markup characters of its context replaced by
// references, copying the clean runs whole; gives the bytes written. Control
// characters that XML 1.0 cannot carry at all (quoted, for one, by the XML
// reader's messages about them) are dropped.
size_t writeEscaped(std::ostream& out, const char* text, size_t length, bool attribute)
{
    size_t written = 0;
    size_t runStart = 0;
    for (size_t i = 0; i < length; ++i) {
        const char* ref = nullptr;
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
            ref = "";
        switch (c) {
        case '&': ref = "&amp;"; break;
        case '<': ref = "&lt;"; break;
        case '>': ref = attribute ? nullptr : "&gt;"; break;
        case '"': ref = attribute ? "&quot;" : nullptr; break;
        case '\t': ref = attribute ? "&#9;" : nullptr; break;
        case '\n': ref = attribute ? "&#10;" : nullptr; break;
        case '\r': ref = attribute ? "&#13;" : nullptr; break;
        default: break;
        }
        if (!ref)
            continue;
        out.write(text + runStart, static_cast<std::streamsize>(i - runStart));
        const size_t refLength = std::strlen(ref);
        out.write(ref, static_cast<std::streamsize>(refLength));
        written += i - runStart + refLength;
        runStart = i + 1;
    }
    out.write(text + runStart, static_cast<std::streamsize>(length - runStart));
    return written + length - runStart;
}

size_t writeRaw(std::ostream& out, const char* text, size_t length)
{
    out.write(text, static_cast<std::streamsize>(length));
    return length;
}

size_t writeRaw(std::ostream& out, const SOAPString& text)
{
    return writeRaw(out, text.data(), text.size());
}

size_t writeAttributeValue(std::ostream& out, const SOAPString& value)
{
    size_t written = writeRaw(out, "=\"", 2);
    written += writeEscaped(out, value.data(), value.size(), true);
    return written + writeRaw(out, "\"", 1);
}

// The text form of a name: prefix ":" local name, or the local name alone.
size_t writeName(std::ostream& out, const SOAPQName& name)
{
    size_t written = 0;
    if (name.hasPrefix()) {
        written += writeRaw(out, *name.getPrefix());
        written += writeRaw(out, ":", 1);
    }
    return written + writeRaw(out, *name.getLocalName());
}

bool prefixMatches(const SOAPQName& name, const SOAPString& prefix)
{
    const SOAPString* own = name.getPrefix().Get();
    return !own || *own == prefix;
}

}  // namespace

struct SOAPElement::Declarations {
    std::map<SOAPString, SOAPString> nameSpaces;
    SOAPStringPtr encodingStyle = sharedNull<SOAPString>();
    SOAPStringPtr role = sharedNull<SOAPString>();
    SOAPStringPtr defaultNamespace = sharedNull<SOAPString>();
};

namespace {

const std::map<SOAPString, SOAPString>& noDeclarations()
{
    static const std::map<SOAPString, SOAPString> none;
    return none;
}

}  // namespace

SOAPElement::StreamInstanceCallback::~StreamInstanceCallback() {}

SOAPElement::SOAPElement() : SOAPElement(sharedNull<SOAPQName>()) {}

SOAPElement::SOAPElement(const WXNSmrPtr<SOAPQName>& qname)
    : mptr_qname(qname),
      mptr_parent(nullptr),
      mptr_textValue(sharedNull<SOAPString>()),
      m_mustUnderstand(false)
{
}

SOAPElement::SOAPElement(const SOAPStringPtr& localName, const SOAPStringPtr& prefix, const SOAPStringPtr& uri)
    : SOAPElement(WXNSmrPtr<SOAPQName>(new SOAPQName(localName, prefix, uri)))
{
}

SOAPElement::~SOAPElement()
{
    // Children held elsewhere outlive this element: their link reads null.
    for (const WXNSmrPtr<SOAPElement>& child : m_childElements) {
        SOAPElement* c = child.Get();
        if (c && c->mptr_parent == this)
            c->mptr_parent = nullptr;
    }
}

WXNSmrPtr<SOAPElement> SOAPElement::makeElement(const WXNSmrPtr<SOAPQName>& qname)
{
    return WXNSmrPtr<SOAPElement>(new SOAPElement(qname));
}

WXNSmrPtr<SOAPElement> SOAPElement::makeElement(const SOAPStringPtr& localName, const SOAPStringPtr& prefix,
                                                const SOAPStringPtr& uri)
{
    return makeElement(WXNSmrPtr<SOAPQName>(new SOAPQName(localName, prefix, uri)));
}

WXNSmrPtr<SOAPElement> SOAPElement::makeElement(const SOAPString& localName, const SOAPStringPtr& prefix,
                                                const SOAPStringPtr& uri)
{
    return makeElement(WXNSmrPtr<SOAPQName>(new SOAPQName(localName, prefix, uri)));
}

WXNSmrPtr<SOAPElement> SOAPElement::makeElement(const SOAPString& localName, const SOAPString& prefix,
                                                const SOAPString& uri)
{
    return makeElement(WXNSmrPtr<SOAPQName>(new SOAPQName(localName, prefix, uri)));
}

WXNSmrPtr<SOAPElement> SOAPElement::makeElement(const char* localName, const char* prefix, const char* uri)
{
    return makeElement(WXNSmrPtr<SOAPQName>(new SOAPQName(localName, prefix, uri)));
}

WXNSmrPtr<SOAPElement> SOAPElement::makeElement(const SOAPStringPtr& prefixedName, const SOAPStringPtr& uri)
{
    return makeElement(WXNSmrPtr<SOAPQName>(new SOAPQName(prefixedName, uri)));
}

void SOAPElement::addChildElement(const WXNSmrPtr<SOAPElement>& child)
{
    m_childElements.push_back(child);
}

WXNSmrPtr<SOAPElement> SOAPElement::findChildByLocalName(const SOAPString& localName) const
{
    for (const WXNSmrPtr<SOAPElement>& child : m_childElements) {
        if (*child->getQname()->getLocalName() == localName)
            return child;
    }
    return WXNSmrPtr<SOAPElement>();
}

WXNSmrPtr<SOAPElement> SOAPElement::getChildElementByLocalNameAndPrefix(const SOAPString& localName,
                                                                        const SOAPString& prefix, bool deep) const
{
    for (const WXNSmrPtr<SOAPElement>& child : m_childElements) {
        const SOAPQName& name = *child->getQname();
        if (*name.getLocalName() == localName && prefixMatches(name, prefix))
            return child;
    }
    if (!deep)
        return WXNSmrPtr<SOAPElement>();
    for (const WXNSmrPtr<SOAPElement>& child : m_childElements) {
        WXNSmrPtr<SOAPElement> found = child->getChildElementByLocalNameAndPrefix(localName, prefix, true);
        if (!found.IsNull())
            return found;
    }
    return WXNSmrPtr<SOAPElement>();
}

void SOAPElement::substituteChild(const SOAPString& localName, const WXNSmrPtr<SOAPElement>& element)
{
    for (WXNSmrPtr<SOAPElement>& child : m_childElements) {
        if (*child->getQname()->getLocalName() == localName) {
            child = element;
            return;
        }
    }
}

bool SOAPElement::isChildOf(const SOAPString& localName, const SOAPStringPtr& uri) const
{
    if (uri.IsNull())
        return false;
    for (const SOAPElement* ancestor = mptr_parent; ancestor; ancestor = ancestor->mptr_parent) {
        const SOAPQName* name = ancestor->mptr_qname.Get();
        if (!name || name->getLocalName().IsNull() || *name->getLocalName() != localName)
            continue;
        const SOAPString* ancestorUri = name->getUri().Get();
        if (!ancestorUri || *ancestorUri == *uri)
            return true;
    }
    return false;
}

void SOAPElement::addAttribute(const WXNSmrPtr<SOAPQName>& name, const SOAPStringPtr& value)
{
    m_attributes.push_back(name);
    m_attributesValues.push_back(value);
}

void SOAPElement::addAttribute(const WXNSmrPtr<SOAPQName>& name, const char* value)
{
    addAttribute(name, SOAPStringPtr(new SOAPString(value)));
}

SOAPStringPtr SOAPElement::hasAttributeWithLocalName(const SOAPString& localName, bool recursive) const
{
    for (size_t i = 0; i < m_attributes.size(); ++i) {
        if (*m_attributes[i]->getLocalName() != localName)
            continue;
        if (!m_attributesValues[i].IsNull())
            return m_attributesValues[i];
        break;
    }
    if (recursive && mptr_parent)
        return mptr_parent->hasAttributeWithLocalName(localName, true);
    return SOAPStringPtr();
}

SOAPElement::Declarations& SOAPElement::declarations()
{
    if (!mptr_declarations)
        mptr_declarations.reset(new Declarations());
    return *mptr_declarations;
}

SOAPStringPtr SOAPElement::getEncodingStyle() const
{
    return mptr_declarations ? mptr_declarations->encodingStyle : sharedNull<SOAPString>();
}

void SOAPElement::setEncodingStyle(const SOAPStringPtr& style)
{
    if (mptr_declarations || !style.IsNull())
        declarations().encodingStyle = style;
}

SOAPStringPtr SOAPElement::getRole() const
{
    return mptr_declarations ? mptr_declarations->role : sharedNull<SOAPString>();
}

void SOAPElement::setRole(const SOAPStringPtr& role)
{
    if (mptr_declarations || !role.IsNull())
        declarations().role = role;
}

void SOAPElement::setDefaultNamespace(const SOAPStringPtr& uri)
{
    if (mptr_declarations || !uri.IsNull())
        declarations().defaultNamespace = uri;
}

SOAPStringPtr SOAPElement::getDefaultNamespace() const
{
    return mptr_declarations ? mptr_declarations->defaultNamespace : sharedNull<SOAPString>();
}

const std::map<SOAPString, SOAPString>& SOAPElement::getNamespaceDeclarations() const
{
    return mptr_declarations ? mptr_declarations->nameSpaces : noDeclarations();
}

void SOAPElement::addNamespaceDeclaration(const SOAPString& prefix, const SOAPString& uri)
{
    declarations().nameSpaces[prefix] = uri;
}

void SOAPElement::addNamespaceDeclaration(const char* prefix, const char* uri)
{
    declarations().nameSpaces[SOAPString(prefix)] = SOAPString(uri);
}

SOAPString SOAPElement::getNamespaceURI(const SOAPString& prefix, bool recursive) const
{
    for (const SOAPElement* e = this; e; e = recursive ? e->mptr_parent : nullptr) {
        const std::map<SOAPString, SOAPString>& declared = e->getNamespaceDeclarations();
        const std::map<SOAPString, SOAPString>::const_iterator it = declared.find(prefix);
        if (it != declared.end())
            return it->second;
    }
    return SOAPString();
}

SOAPString SOAPElement::getNamespaceURI(const char* prefix) const
{
    return getNamespaceURI(SOAPString(prefix), false);
}

SOAPStringPtr SOAPElement::getNamespacePrefix(const SOAPString& uri, bool recursive) const
{
    for (const SOAPElement* e = this; e; e = recursive ? e->mptr_parent : nullptr) {
        for (const std::pair<const SOAPString, SOAPString>& entry : e->getNamespaceDeclarations()) {
            if (entry.second == uri)
                return SOAPStringPtr(new SOAPString(entry.first));
        }
    }
    return SOAPStringPtr();
}

bool SOAPElement::hasDefaultNamespaceDeclaration() const
{
    for (const SOAPElement* e = this; e; e = e->mptr_parent) {
        if (e->mptr_declarations && !e->mptr_declarations->defaultNamespace.IsNull())
            return true;
    }
    return false;
}

void SOAPElement::setTextValue(const SOAPString& text)
{
    mptr_textValue = new SOAPString(text);
}

void SOAPElement::setTextValue(const char* text)
{
    mptr_textValue = new SOAPString(text);
}

size_t SOAPElement::streamText(std::ostream& out, const SOAPString& text)
{
    return writeEscaped(out, text.data(), text.size(), false);
}

size_t SOAPElement::streamText(std::ostream& out, const SOAPStringPtr& text)
{
    const SOAPString* t = text.Get();
    return t ? streamText(out, *t) : 0;
}

size_t SOAPElement::printXML(std::ostream& out, size_t maxChars) const
{
    size_t count = streamText(out, m_charsBeforeBegin);
    const SOAPQName& name = *mptr_qname;
    count += writeRaw(out, "<", 1);
    count += writeName(out, name);
    if (const SOAPString* defaultNamespace = mptr_declarations ? mptr_declarations->defaultNamespace.Get() : nullptr) {
        count += writeRaw(out, " xmlns", 6);
        count += writeAttributeValue(out, *defaultNamespace);
    }
    for (const std::pair<const SOAPString, SOAPString>& ns : getNamespaceDeclarations()) {
        if (ns.first.empty())
            continue;
        count += writeRaw(out, " xmlns:", 7);
        count += writeRaw(out, ns.first);
        count += writeAttributeValue(out, ns.second);
    }
    for (size_t i = 0; i < m_attributes.size(); ++i) {
        count += writeRaw(out, " ", 1);
        count += writeName(out, *m_attributes[i]);
        const SOAPString* value = m_attributesValues[i].Get();
        count += writeAttributeValue(out, value ? *value : SOAPString());
    }
    const SOAPString* text = mptr_textValue.Get();
    const bool hasContent = text || !m_childElements.empty();
    if (hasContent) {
        count += writeRaw(out, ">", 1);
        count += streamText(out, mptr_textValue);
    }
    for (const WXNSmrPtr<SOAPElement>& child : m_childElements) {
        const SOAPElement* c = child.Get();
        if (!c)
            continue;
        count += c->printXML(out, maxChars);
        if (count > maxChars)
            throw std::length_error("");
    }
    count += streamText(out, m_charsBeforeEnd);
    if (!hasContent)
        return count + writeRaw(out, "/>", 2);
    count += writeRaw(out, "</", 2);
    count += writeName(out, name);
    return count + writeRaw(out, ">", 1);
}
