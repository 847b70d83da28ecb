#include "AtomStreamWriterImpl.h"

#include "WriterNames.h"

namespace tavra {
namespace writer {

using namespace names;

void AtomStreamWriterImpl::CurrentTag::addPair(std::string_view p, std::string_view ns) {
    if (pairCount == prefixNamespaceList.size())
        prefixNamespaceList.emplace_back();
    prefixNamespaceList[pairCount].first.assign(p.data(), p.size());
    prefixNamespaceList[pairCount].second.assign(ns.data(), ns.size());
    ++pairCount;
}

AtomStreamWriterImpl::AtomStreamWriterImpl(std::ostream& out_) : out(out_) {}

AtomStreamWriterImpl::AtomStreamWriterImpl(DocumentStream& out_) : out(out_), document(&out_.document()) {}

AtomStreamWriterImpl::~AtomStreamWriterImpl() {}

AtomStreamWriterImpl::CurrentTag* AtomStreamWriterImpl::top() { return depth ? &tagStack[depth - 1] : nullptr; }

void AtomStreamWriterImpl::push(std::string_view prefix, std::string_view localName) {
    if (depth == tagStack.size())
        tagStack.emplace_back();
    CurrentTag& tag = tagStack[depth++];
    tag.prefix.assign(prefix.data(), prefix.size());
    tag.localName.assign(localName.data(), localName.size());
    tag.pairCount = 0;
}

void AtomStreamWriterImpl::pop() {
    if (depth)
        --depth;
}

void AtomStreamWriterImpl::putTag(const CurrentTag& tag, bool closing) {
    // No caller names an element without a prefix; writing the bare local
    // name keeps such an element well-formed (in no namespace).
    const bool prefixed = !tag.prefix.empty();
    const std::size_t n = tag.prefix.size() + tag.localName.size() + 4;
    if (char* o = document != nullptr ? document->room(n) : nullptr) {
        *o++ = '<';
        if (closing)
            *o++ = '/';
        o = DocumentBuffer::copy(o, tag.prefix.data(), tag.prefix.size());
        if (prefixed)
            *o++ = ':';
        o = DocumentBuffer::copy(o, tag.localName.data(), tag.localName.size());
        if (closing)
            *o++ = '>';
        document->commit(o);
        return;
    }
    const std::string_view pieces[] = {closing ? "</" : "<", tag.prefix, prefixed ? ":" : "", tag.localName,
                                       closing ? ">" : ""};
    putPieces(pieces);
}

void AtomStreamWriterImpl::writeOpenTag() { putTag(*top(), false); }

void AtomStreamWriterImpl::writeCloseTag() {
    const CurrentTag* tag = top();
    if (!tag)
        WXNSmrPtrImpl::raiseNullPointer("operator->()");
    putTag(*tag, true);
}

bool AtomStreamWriterImpl::hasPrefixNamespace(std::string_view prefix, std::string_view namespaceUri) const {
    // The nearest declaration of the prefix decides: a pair declared further
    // out does not count once an inner element rebinds the prefix.
    for (std::size_t level = depth; level-- > 0;) {
        const CurrentTag& tag = tagStack[level];
        for (std::size_t i = tag.pairCount; i-- > 0;) {
            if (tag.prefixNamespaceList[i].first == prefix)
                return tag.prefixNamespaceList[i].second == namespaceUri;
        }
    }
    return false;
}

void AtomStreamWriterImpl::putAttribute(std::string_view name, std::string_view value) {
    putChar(' ');
    put(name);
    put("=\"");
    put(value);
    putChar('"');
}

void AtomStreamWriterImpl::declareNamespace(std::string_view prefix, std::string_view namespaceUri) {
    if (prefix.empty() || namespaceUri.empty() || hasPrefixNamespace(prefix, namespaceUri))
        return;
    put(" xmlns:");
    put(prefix);
    put("=\"");
    put(namespaceUri);
    putChar('"');
    CurrentTag* tag = top();
    if (!tag)
        WXNSmrPtrImpl::raiseNullPointer("operator->()");
    tag->addPair(prefix, namespaceUri);
}

void AtomStreamWriterImpl::openElement(std::string_view prefix, std::string_view localName,
                                       std::string_view namespaceUri) {
    writeCloseTagChar();
    push(prefix, localName);
    writeOpenTag();
    declareNamespace(prefix, namespaceUri);
    needTagClose = true;
}

void AtomStreamWriterImpl::openAtomElement(std::string_view localName) { openElement(kAtomPrefix, localName, kAtomUri); }

void AtomStreamWriterImpl::writeElement(std::string_view tagLocalname, const std::string& tagValue) {
    openAtomElement(tagLocalname);
    writeString(tagValue);
    endElement();
}

AtomStreamWriter& AtomStreamWriterImpl::startElement(const WXNSmrPtr<xml::QName>& qname) {
    openElement(qname->prefixRef(), qname->localNameRef(), qname->namespaceUriRef());
    return *this;
}

AtomStreamWriter& AtomStreamWriterImpl::startElement(const xml::QName& qname) {
    openElement(qname.prefixRef(), qname.localNameRef(), qname.namespaceUriRef());
    return *this;
}

AtomStreamWriter& AtomStreamWriterImpl::endElement() {
    writeCloseTagChar();
    writeCloseTag();
    pop();
    return *this;
}

AtomStreamWriter& AtomStreamWriterImpl::writeNamespace(const WXNSmrPtr<xml::QName>& qname) {
    declareNamespace(qname->prefixRef(), qname->namespaceUriRef());
    return *this;
}

AtomStreamWriter& AtomStreamWriterImpl::writeAttribute(const std::string& attrName, const std::string& attrValue) {
    putAttribute(attrName, attrValue);
    return *this;
}

AtomStreamWriter& AtomStreamWriterImpl::writeAttribute(const xml::QName& qname, const std::string& attrValue) {
    putChar(' ');
    if (!qname.prefixRef().empty()) {
        put(qname.prefixRef());
        putChar(':');
    }
    put(qname.localNameRef());
    put("=\"");
    put(attrValue);
    putChar('"');
    return *this;
}

AtomStreamWriter& AtomStreamWriterImpl::writeElement() { return *this; }

AtomStreamWriter& AtomStreamWriterImpl::startDocument() {
    put("<?xml version=\"1.0\" encoding=\"utf-8\"?>");
    return *this;
}

AtomStreamWriter& AtomStreamWriterImpl::endDocument() { return *this; }

AtomStreamWriter& AtomStreamWriterImpl::startFeed() {
    openAtomElement(C::ATOM_FEED);
    return *this;
}

AtomStreamWriter& AtomStreamWriterImpl::endFeed() { return endElement(); }

AtomStreamWriter& AtomStreamWriterImpl::startEntry() {
    openAtomElement(C::ATOM_ENTRY);
    return *this;
}

AtomStreamWriter& AtomStreamWriterImpl::endEntry() { return endElement(); }

AtomStreamWriter& AtomStreamWriterImpl::startContent(ContentType type) {
    openAtomElement(C::ATOM_CONTENT);
    std::string_view value;
    switch (type) {
    case CONTENT_TEXT:
    case CONTENT_HTML:
    case CONTENT_XHTML:
        value = "xhtml";
        break;
    case CONTENT_XML:
        value = "application/xml";
        break;
    default:
        break;
    }
    putAttribute(C::ATOM_CONTENT_TYPE, value);
    return *this;
}

AtomStreamWriter& AtomStreamWriterImpl::endContent() { return endElement(); }

AtomStreamWriter& AtomStreamWriterImpl::startLink(const std::string& rel, const std::string& iri) {
    openAtomElement(C::ATOM_LINK);
    putAttribute(C::ATOM_LINK_REL, rel);
    putAttribute(C::ATOM_LINK_HREF, iri);
    putAttribute(C::ATOM_LINK_TYPE, "text/xml");
    return *this;
}

AtomStreamWriter& AtomStreamWriterImpl::endLink() { return endElement(); }

AtomStreamWriter& AtomStreamWriterImpl::writeTextConstruct(const std::string& text, TextType type) {
    std::string_view value;
    switch (type) {
    case TEXT:
        value = "text";
        break;
    case HTML:
        value = "html";
        break;
    case DHTML:
        value = "dhtml";
        break;
    case XML:
        value = "xml";
        break;
    default:
        break;
    }
    putAttribute(C::ATOM_LINK_TYPE, value);
    return writeString(text);
}

AtomStreamWriter& AtomStreamWriterImpl::writeId(const std::string& id) {
    writeElement(C::ATOM_ID, id);
    return *this;
}

AtomStreamWriter& AtomStreamWriterImpl::writeUpdated(const std::string& updated) {
    writeElement(C::ATOM_UPDATED, updated);
    return *this;
}

AtomStreamWriter& AtomStreamWriterImpl::writePublished(const std::string& published) {
    writeElement(C::ATOM_PUBLISHED, published);
    return *this;
}

AtomStreamWriter& AtomStreamWriterImpl::writeLink(const std::string& rel, const std::string& iri) {
    startLink(rel, iri);
    return endElement();
}

AtomStreamWriter& AtomStreamWriterImpl::writeLinkSelf(const std::string& iri) {
    static const std::string self("self");
    return writeLink(self, iri);
}

AtomStreamWriter& AtomStreamWriterImpl::writeLinkNext(const std::string& iri) {
    static const std::string next("next");
    return writeLink(next, iri);
}

AtomStreamWriter& AtomStreamWriterImpl::startAuthor() {
    openAtomElement(C::ATOM_AUTHOR);
    return *this;
}

AtomStreamWriter& AtomStreamWriterImpl::endAuthor() { return endElement(); }

AtomStreamWriter& AtomStreamWriterImpl::writeAuthor(const std::string& name) {
    writeElement(C::ATOM_AUTHOR_NAME, name);
    return *this;
}

AtomStreamWriter& AtomStreamWriterImpl::writeTitle(const std::string& title) {
    openAtomElement(C::ATOM_TITLE);
    writeTextConstruct(title, TEXT);
    return endElement();
}

AtomStreamWriter& AtomStreamWriterImpl::writeString(const std::string& s) {
    writeCloseTagChar();
    put(s);
    return *this;
}

void AtomStreamWriterImpl::continueFrom(const AtomStreamWriterImpl& other) {
    tagStack.assign(other.tagStack.begin(), other.tagStack.begin() + static_cast<std::ptrdiff_t>(other.depth));
    depth = other.depth;
    needTagClose = other.needTagClose;
}

AtomStreamWriterImpl& AtomStreamWriterImpl::writeCharacters(std::string_view s) {
    writeCloseTagChar();
    put(s);
    return *this;
}

AtomStreamWriterImpl& AtomStreamWriterImpl::writeTextElement(std::string_view prefix, std::string_view localName,
                                                            std::string_view namespaceUri, std::string_view text,
                                                            bool inScope) {
    writeCloseTagChar();
    const bool prefixed = !prefix.empty();
    // Declared on the element itself where no open element declares it.
    const bool declare =
        !inScope && prefixed && !namespaceUri.empty() && !hasPrefixNamespace(prefix, namespaceUri);
    // The commonest element of a feed, a property's value: written in
    // place, in one piece, where the block has room.
    if (!declare && document != nullptr) {
        const std::size_t name = prefix.size() + (prefixed ? 1 : 0) + localName.size();
        if (char* o = document->room(2 * name + text.size() + 5)) {
            char* const start = o;
            *o++ = '<';
            o = DocumentBuffer::copy(o, prefix.data(), prefix.size());
            if (prefixed)
                *o++ = ':';
            o = DocumentBuffer::copy(o, localName.data(), localName.size());
            *o++ = '>';
            o = DocumentBuffer::copy(o, text.data(), text.size());
            *o++ = '<';
            *o++ = '/';
            // The name once more, as written.
            o = DocumentBuffer::copy(o, start + 1, name);
            *o++ = '>';
            document->commit(o);
            return *this;
        }
    }
    const std::string_view colon = prefixed ? ":" : "";
    const std::string_view pieces[] = {"<",
                                       prefix,
                                       colon,
                                       localName,
                                       declare ? " xmlns:" : "",
                                       declare ? prefix : "",
                                       declare ? "=\"" : "",
                                       declare ? namespaceUri : "",
                                       declare ? "\"" : "",
                                       ">",
                                       text,
                                       "</",
                                       prefix,
                                       colon,
                                       localName,
                                       ">"};
    putPieces(pieces);
    return *this;
}

void AtomStreamWriterImpl::putPieces(const std::string_view* pieces, std::size_t n) {
    if (document != nullptr) {
        std::size_t total = 0;
        for (std::size_t i = 0; i < n; ++i)
            total += pieces[i].size();
        if (char* o = document->room(total)) {
            for (std::size_t i = 0; i < n; ++i)
                o = DocumentBuffer::copy(o, pieces[i].data(), pieces[i].size());
            document->commit(o);
            return;
        }
    }
    for (std::size_t i = 0; i < n; ++i)
        put(pieces[i]);
}

void AtomStreamWriterImpl::putAtomElement(std::string_view localName, const std::string_view* attributes,
                                          std::size_t n, std::string_view text) {
    writeCloseTagChar();
    const bool declare = !hasPrefixNamespace(kAtomPrefix, kAtomUri);
    if (!declare && document != nullptr) {
        const std::size_t name = kAtomPrefix.size() + 1 + localName.size();
        std::size_t total = 2 * name + 5 + text.size();
        for (std::size_t i = 0; i < n; ++i)
            total += attributes[i].size();
        if (char* o = document->room(total)) {
            char* const start = o;
            *o++ = '<';
            o = DocumentBuffer::copy(o, kAtomPrefix.data(), kAtomPrefix.size());
            *o++ = ':';
            o = DocumentBuffer::copy(o, localName.data(), localName.size());
            for (std::size_t i = 0; i < n; ++i)
                o = DocumentBuffer::copy(o, attributes[i].data(), attributes[i].size());
            *o++ = '>';
            o = DocumentBuffer::copy(o, text.data(), text.size());
            *o++ = '<';
            *o++ = '/';
            o = DocumentBuffer::copy(o, start + 1, name);
            *o++ = '>';
            document->commit(o);
            return;
        }
    }
    const std::string_view head[] = {"<",
                                     kAtomPrefix,
                                     ":",
                                     localName,
                                     declare ? " xmlns:" : "",
                                     declare ? kAtomPrefix : "",
                                     declare ? "=\"" : "",
                                     declare ? kAtomUri : "",
                                     declare ? "\"" : ""};
    putPieces(head);
    putPieces(attributes, n);
    const std::string_view tail[] = {">", text, "</", kAtomPrefix, ":", localName, ">"};
    putPieces(tail);
}

AtomStreamWriterImpl& AtomStreamWriterImpl::writeAtomText(std::string_view localName, std::string_view text) {
    putAtomElement(localName, nullptr, 0, text);
    return *this;
}

AtomStreamWriterImpl& AtomStreamWriterImpl::writeTitleText(std::string_view title) {
    const std::string_view type[] = {" ", C::ATOM_LINK_TYPE, "=\"text\""};
    putAtomElement(C::ATOM_TITLE, type, sizeof type / sizeof type[0], title);
    return *this;
}

AtomStreamWriterImpl& AtomStreamWriterImpl::writeLinkElement(std::string_view rel, std::string_view iri) {
    const std::string_view attributes[] = {" ",  C::ATOM_LINK_REL, "=\"", rel, "\" ", C::ATOM_LINK_HREF, "=\"", iri,
                                           "\" ", C::ATOM_LINK_TYPE, "=\"text/xml\""};
    putAtomElement(C::ATOM_LINK, attributes, sizeof attributes / sizeof attributes[0], std::string_view());
    return *this;
}

AtomStreamWriterImpl& AtomStreamWriterImpl::startInstanceEntry(const xml::QName* tag, std::string_view tagValue,
                                                               std::string_view title, std::string_view updated,
                                                               std::string_view id, std::string_view selfHref,
                                                               const xml::QName& object, std::size_t& tagAt) {
    writeCloseTagChar();
    const std::string_view prefix = object.prefixRef();
    const std::string_view localName = object.localNameRef();
    const std::string_view uri = object.namespaceUriRef();
    // No element the entry opens declares the Atom prefix again, and none
    // of them declares anything the object's prefix is checked against.
    const bool atomDeclared = hasPrefixNamespace(kAtomPrefix, kAtomUri);
    const bool declare = !prefix.empty() && !uri.empty() && !hasPrefixNamespace(prefix, uri);
    const std::string_view tagPrefix = tag != nullptr ? tag->prefixRef() : std::string_view();
    const std::string_view tagName = tag != nullptr ? tag->localNameRef() : std::string_view();
    const std::string_view colon = prefix.empty() ? "" : ":";
    const std::string_view tagColon = tagPrefix.empty() ? "" : ":";
    // The fixed runs between the texts, made once.
    struct Runs {
        std::string entry, title, updated, id, link, content;
        Runs() {
            const std::string atom = std::string(kAtomPrefix) + ":";
            entry = "<" + atom + C::ATOM_ENTRY;
            title = "><" + atom + C::ATOM_TITLE + " " + C::ATOM_LINK_TYPE + "=\"text\">";
            updated = "</" + atom + C::ATOM_TITLE + "><" + atom + C::ATOM_UPDATED + ">";
            id = "</" + atom + C::ATOM_UPDATED + "><" + atom + C::ATOM_ID + ">";
            link = "</" + atom + C::ATOM_ID + "><" + atom + C::ATOM_LINK + " " + C::ATOM_LINK_REL + "=\"self\" " +
                   C::ATOM_LINK_HREF + "=\"";
            content = "\" " + std::string(C::ATOM_LINK_TYPE) + "=\"text/xml\"></" + atom + C::ATOM_LINK + "><" + atom +
                      C::ATOM_CONTENT + " " + C::ATOM_CONTENT_TYPE + "=\"application/xml\"><";
        }
    };
    static const Runs runs;
    const std::string_view pieces[] = {runs.entry,
                                       tag != nullptr ? " " : "",
                                       tagPrefix,
                                       tag != nullptr ? tagColon : "",
                                       tagName,
                                       tag != nullptr ? "=\"" : "",
                                       "",  // the tag's value goes here
                                       tag != nullptr ? "\"" : "",
                                       runs.title,
                                       title,
                                       runs.updated,
                                       updated,
                                       runs.id,
                                       id,
                                       runs.link,
                                       selfHref,
                                       runs.content,
                                       prefix,
                                       colon,
                                       localName,
                                       declare ? " xmlns:" : "",
                                       declare ? prefix : "",
                                       declare ? "=\"" : "",
                                       declare ? uri : "",
                                       declare ? "\"" : ""};
    constexpr std::size_t TagValue = 6;
    std::size_t total = tag != nullptr ? tagValue.size() : 0;
    for (const std::string_view& piece : pieces)
        total += piece.size();
    char* const start = atomDeclared && document != nullptr ? document->room(total) : nullptr;
    if (start == nullptr) {
        startEntry();
        tagAt = 0;
        if (tag != nullptr) {
            writeAttribute(*tag, std::string(tagValue));
            if (document != nullptr)
                tagAt = document->size() - tagValue.size() - 1;
        }
        writeTitleText(title);
        writeAtomText(C::ATOM_UPDATED, updated);
        writeAtomText(C::ATOM_ID, id);
        writeLinkElement("self", selfHref);
        startContent(CONTENT_XML);
        startElement(object);
        return *this;
    }
    const std::size_t before = document->size();
    char* o = start;
    for (std::size_t i = 0; i < sizeof pieces / sizeof pieces[0]; ++i) {
        if (i == TagValue && tag != nullptr) {
            tagAt = before + static_cast<std::size_t>(o - start);
            o = DocumentBuffer::copy(o, tagValue.data(), tagValue.size());
        }
        o = DocumentBuffer::copy(o, pieces[i].data(), pieces[i].size());
    }
    document->commit(o);
    push(kAtomPrefix, C::ATOM_ENTRY);
    push(kAtomPrefix, C::ATOM_CONTENT);
    push(prefix, localName);
    if (declare)
        top()->addPair(prefix, uri);
    needTagClose = true;
    return *this;
}

AtomStreamWriterImpl& AtomStreamWriterImpl::endElements(std::size_t n) {
    writeCloseTagChar();
    std::size_t total = 0;
    for (std::size_t level = n > depth ? 0 : depth - n; level < depth; ++level)
        total += tagStack[level].prefix.size() + tagStack[level].localName.size() + 4;
    // More than are open: each endElement as it is, the one past the
    // outermost failing.
    char* o = document != nullptr && n <= depth ? document->room(total) : nullptr;
    if (o == nullptr) {
        for (std::size_t i = 0; i < n; ++i)
            endElement();
        return *this;
    }
    for (; n > 0; --n) {
        const CurrentTag& tag = tagStack[depth - 1];
        *o++ = '<';
        *o++ = '/';
        o = DocumentBuffer::copy(o, tag.prefix.data(), tag.prefix.size());
        if (!tag.prefix.empty())
            *o++ = ':';
        o = DocumentBuffer::copy(o, tag.localName.data(), tag.localName.size());
        *o++ = '>';
        --depth;
    }
    document->commit(o);
    return *this;
}

AtomStreamWriter& AtomStreamWriterImpl::flush() {
    out.flush();
    return *this;
}

AtomStreamWriter& AtomStreamWriterImpl::writeProperty(const std::string& propType, const std::string& propName,
                                                      const std::string& refType) {
    openElement(kVscPrefix, C::ATOM_PROPERTY, kVscUri);
    put(" type=\"");
    if (refType == kGeneric) {
        put(kQumoSchema);
        put(kDatatypesPath);
        put(refType);
    } else {
        put(kXsdDatatypes);
    }
    putChar(':');
    put(propType);
    putChar('"');
    writeString(propName);
    return endElement();
}

AtomStreamWriter& AtomStreamWriterImpl::writeClassName(const std::string& className) {
    writeElement(C::ATOM_TYPENAME, className);
    return *this;
}

AtomStreamWriter& AtomStreamWriterImpl::writeStartVSCType(const std::string& ns, const std::string& name) {
    openElement(kVscPrefix, C::ATOM_TYPE, kVscUri);
    putAttribute("xmlns:atom", kAtomUri);
    putAttribute("xmlns:inst", ns);
    openElement(kVscPrefix, C::ATOM_TYPENAME, kVscUri);
    putAttribute(C::VSC_TYPENAME_NAMESPACE, ns);
    writeString(name);
    return endElement();
}

AtomStreamWriter& AtomStreamWriterImpl::writeTypeRel(const std::string& refClassName, const std::string& refClassRole,
                                                     const std::string& relationshipName,
                                                     const std::string& relNamespace) {
    openElement(kVscPrefix, C::ATOM_RELATIONSHIP, kVscUri);
    putAttribute("name", refClassName);
    putAttribute(C::VSC_RELATIONSHIP_RELTYPE, relationshipName);
    put(" type=\"");
    put(kRelationshipBase);
    put(relNamespace);
    putChar('/');
    put(relationshipName);
    putChar('/');
    put(refClassRole);
    putChar('"');
    putAttribute(C::VSC_RELATIONSHIP_DESCRIPTION, relationshipName);
    writeString(refClassName);
    return endElement();
}

AtomStreamWriter& AtomStreamWriterImpl::writeOtherLinks(const std::string& iri) {
    writeLink(relation(kRelnPrCreate), iri);
    writeLink(relation(kRelnPrUpdate), iri);
    scratch.assign(iri).append(kInstancesPath);
    return writeLink(relation(kRelnInstances), scratch);
}

AtomStreamWriter& AtomStreamWriterImpl::startServiceDocument() {
    put("<?xml version=\"1.0\" encoding=\"utf-8\"?>");
    openElement(kAppPrefix, C::ATOM_SERVICE, kAppUri);
    declareNamespace(kAtomPrefix, kAtomUri);
    return *this;
}

AtomStreamWriter& AtomStreamWriterImpl::endServiceDocument() { return endElement(); }

AtomStreamWriter& AtomStreamWriterImpl::startServiceWorkspace(const std::string& title) {
    openElement(kAppPrefix, C::ATOM_SERVICE_WORKSPACE, kAppUri);
    return writeTitle(title);
}

AtomStreamWriter& AtomStreamWriterImpl::endServiceWorkspace() { return endElement(); }

AtomStreamWriter& AtomStreamWriterImpl::startServiceCollection(const std::string& title, const std::string& href) {
    openElement(kAppPrefix, C::ATOM_SERVICE_COLLECTION, kAppUri);
    putAttribute(C::ATOM_LINK_HREF, href);
    return writeTitle(title);
}

AtomStreamWriter& AtomStreamWriterImpl::endServiceCollection() { return endElement(); }

}  // namespace writer
}  // namespace tavra
