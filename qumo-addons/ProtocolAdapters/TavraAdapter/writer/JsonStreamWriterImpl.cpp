#include "JsonStreamWriterImpl.h"

#include "JsonEscaping.h"
#include "WriterNames.h"

namespace tavra {
namespace writer {

using namespace names;

namespace {

constexpr char kBlanks[] = "                                                                ";
constexpr std::size_t kBlankRun = sizeof(kBlanks) - 1;
// The deepest indentation a line written in place has (DocumentBuffer::
// blankWords), and the most bytes around the texts of a member's line:
// quotes, '$', " : " and a value's quotes, or "false" and "null".
constexpr std::size_t kLineBlanks = 64;
constexpr std::size_t kMemberFrame = 12;

}  // namespace

char* JsonStreamWriterImpl::startLine(std::size_t extra) {
    if (document == nullptr)
        return nullptr;
    const std::size_t blanks = ident > 0 ? 2 * static_cast<std::size_t>(ident) : 0;
    if (blanks > kLineBlanks)
        return nullptr;
    char* o = document->room(2 + kLineBlanks + extra);
    if (o == nullptr)
        return nullptr;
    if (needSepChar) {
        o[0] = ',';
        o[1] = '\n';
        o += 2;
        needSepChar = false;
    }
    DocumentBuffer::blankWords(o);
    return o + blanks;
}

bool JsonStreamWriterImpl::closeLine(char bracket) {
    if (document == nullptr)
        return false;
    const std::size_t blanks = ident > 1 ? 2 * static_cast<std::size_t>(ident - 1) : 0;
    if (blanks > kLineBlanks)
        return false;
    char* o = document->room(1 + kLineBlanks + 1);
    if (o == nullptr)
        return false;
    *o++ = '\n';
    DocumentBuffer::blankWords(o);
    o += blanks;
    *o++ = bracket;
    document->commit(o);
    return true;
}

char* JsonStreamWriterImpl::valueAt(char* o, std::string_view value, JsonValType jsonType) {
    switch (jsonType) {
    case stringVal:
        *o++ = '"';
        o = DocumentBuffer::copy(o, value.data(), value.size());
        *o++ = '"';
        return o;
    case booleanVal:
        return value == "true" ? DocumentBuffer::copy(o, "true", 4) : DocumentBuffer::copy(o, "false", 5);
    case nullVal:
        return DocumentBuffer::copy(o, "null", 4);
    default:
        return DocumentBuffer::copy(o, value.data(), value.size());
    }
}

char* JsonStreamWriterImpl::memberNameAt(char* o, std::string_view prefix, std::string_view localName) {
    *o++ = '"';
    if (!prefix.empty()) {
        o = DocumentBuffer::copy(o, prefix.data(), prefix.size());
        *o++ = '$';
    }
    o = DocumentBuffer::copy(o, localName.data(), localName.size());
    return DocumentBuffer::copy(o, "\" : ", 4);
}

void JsonStreamWriterImpl::CurrentTag::addPair(std::string_view p, std::string_view ns) {
    if (pairCount == prefixNamespaceList.size())
        prefixNamespaceList.emplace_back();
    prefixNamespaceList[pairCount].first.assign(p.data(), p.size());
    prefixNamespaceList[pairCount].second.assign(ns.data(), ns.size());
    ++pairCount;
}

JsonStreamWriterImpl::JsonStreamWriterImpl(std::ostream& out_) : out(out_) {}

JsonStreamWriterImpl::JsonStreamWriterImpl(DocumentStream& out_) : out(out_), document(&out_.document()) {}

JsonStreamWriterImpl::~JsonStreamWriterImpl() {}

JsonStreamWriterImpl::CurrentTag* JsonStreamWriterImpl::top() { return depth ? &tagStack[depth - 1] : nullptr; }

void JsonStreamWriterImpl::push() {
    if (depth == tagStack.size())
        tagStack.emplace_back();
    tagStack[depth++].pairCount = 0;
}

void JsonStreamWriterImpl::pop() {
    if (depth)
        --depth;
}

bool JsonStreamWriterImpl::hasPrefixNamespace(std::string_view prefix, std::string_view namespaceUri) const {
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

void JsonStreamWriterImpl::lineBreak() {
    putChar('\n');
    // A document's buffer has nothing to flush.
    if (document == nullptr)
        out.rdbuf()->pubsync();
}

void JsonStreamWriterImpl::putEscaped(const char* text, std::size_t n, bool untilNul) {
    JsonEscaping::escape(text, n, untilNul, [this](const char* piece, std::size_t length) {
        put(std::string_view(piece, length));
    });
}

void JsonStreamWriterImpl::writeIdent() {
    if (ident <= 0)
        return;
    std::size_t blanks = 2 * static_cast<std::size_t>(ident);
    if (document != nullptr) {
        document->putBlanks(blanks);
        return;
    }
    while (blanks > 0) {
        std::size_t run = blanks < kBlankRun ? blanks : kBlankRun;
        put(std::string_view(kBlanks, run));
        blanks -= run;
    }
}

void JsonStreamWriterImpl::writeOutputIdented(std::string_view str) {
    writeIdent();
    put(str);
}

void JsonStreamWriterImpl::writeString(std::string_view s) {
    put(s);
    needSepChar = true;
}

void JsonStreamWriterImpl::writeJsonValue(std::string_view tagValue, JsonValType jsonType) {
    switch (jsonType) {
    case stringVal:
        putChar('"');
        put(tagValue);
        putChar('"');
        needSepChar = true;
        return;
    case booleanVal:
        writeString(tagValue == "true" ? "true" : "false");
        return;
    case nullVal:
        writeString("null");
        return;
    default:
        writeString(tagValue);
        return;
    }
}

void JsonStreamWriterImpl::putMemberName(std::string_view prefix, std::string_view localName) {
    putChar('"');
    if (!prefix.empty()) {
        put(prefix);
        putChar('$');
    }
    put(localName);
    put("\" : ");
}

void JsonStreamWriterImpl::member(std::string_view prefix, std::string_view localName, std::string_view value,
                                  JsonValType type) {
    if (char* o = startLine(prefix.size() + localName.size() + value.size() + kMemberFrame)) {
        o = memberNameAt(o, prefix, localName);
        endLine(valueAt(o, value, type));
        needSepChar = true;
        return;
    }
    writeMemberSepChar();
    writeIdent();
    putMemberName(prefix, localName);
    writeJsonValue(value, type);
}

void JsonStreamWriterImpl::openStringMember(std::string_view localName) {
    writeMemberSepChar();
    writeIdent();
    putMemberName(std::string_view(), localName);
    putChar('"');
}

void JsonStreamWriterImpl::closeStringMember() {
    putChar('"');
    needSepChar = true;
}

void JsonStreamWriterImpl::openNamed(std::string_view prefix, std::string_view localName, char bracket) {
    if (char* o = startLine(prefix.size() + localName.size() + kMemberFrame)) {
        o = memberNameAt(o, prefix, localName);
        *o++ = bracket;
        *o++ = '\n';
        endLine(o);
        ++ident;
        return;
    }
    writeMemberSepChar();
    writeIdent();
    putMemberName(prefix, localName);
    putChar(bracket);
    lineBreak();
    ++ident;
}

void JsonStreamWriterImpl::declareNamespace(std::string_view prefix, std::string_view namespaceUri) {
    if (prefix.empty() || namespaceUri.empty() || hasPrefixNamespace(prefix, namespaceUri))
        return;
    writeMemberSepChar();
    writeIdent();
    put("\"xmlns$");
    put(prefix);
    put("\" : \"");
    put(namespaceUri);
    putChar('"');
    CurrentTag* tag = top();
    if (!tag)
        WXNSmrPtrImpl::raiseNullPointer("operator->()");
    tag->addPair(prefix, namespaceUri);
    needSepChar = true;
}

JsonStreamWriter& JsonStreamWriterImpl::startObject() {
    push();
    if (char* o = startLine(2)) {
        *o++ = '{';
        *o++ = '\n';
        endLine(o);
        ++ident;
        return *this;
    }
    writeMemberSepChar();
    writeOutputIdented("{");
    lineBreak();
    ++ident;
    return *this;
}

JsonStreamWriter& JsonStreamWriterImpl::startObject(const WXNSmrPtr<xml::QName>& qname) {
    const xml::QName& name = *qname;
    push();
    openNamed(name.prefixRef(), name.localNameRef(), '{');
    declareNamespace(name.prefixRef(), name.namespaceUriRef());
    return *this;
}

JsonStreamWriter& JsonStreamWriterImpl::startObject(const xml::QName& qname) {
    push();
    openNamed(qname.prefixRef(), qname.localNameRef(), '{');
    declareNamespace(qname.prefixRef(), qname.namespaceUriRef());
    return *this;
}

JsonStreamWriter& JsonStreamWriterImpl::endObject() {
    if (closeLine('}')) {
        --ident;
        pop();
        needSepChar = true;
        return *this;
    }
    lineBreak();
    --ident;
    writeOutputIdented("}");
    pop();
    needSepChar = true;
    return *this;
}

JsonStreamWriter& JsonStreamWriterImpl::startArray(const WXNSmrPtr<xml::QName>& qname) {
    openNamed(qname->prefixRef(), qname->localNameRef(), '[');
    return *this;
}

JsonStreamWriter& JsonStreamWriterImpl::startArray(const xml::QName& qname) {
    openNamed(qname.prefixRef(), qname.localNameRef(), '[');
    return *this;
}

JsonStreamWriter& JsonStreamWriterImpl::startArray() {
    if (char* o = startLine(2)) {
        *o++ = '[';
        *o++ = '\n';
        endLine(o);
        ++ident;
        return *this;
    }
    writeMemberSepChar();
    writeOutputIdented("[");
    lineBreak();
    ++ident;
    return *this;
}

JsonStreamWriter& JsonStreamWriterImpl::endArray() {
    if (closeLine(']')) {
        --ident;
        needSepChar = true;
        return *this;
    }
    lineBreak();
    --ident;
    writeOutputIdented("]");
    needSepChar = true;
    return *this;
}

JsonStreamWriter& JsonStreamWriterImpl::writeAtTypeValue(const xml::QName& qname) {
    member(std::string_view(), "@type", qname.namespaceUriRef(), stringVal);
    return *this;
}

JsonStreamWriter& JsonStreamWriterImpl::writeNamespace(const WXNSmrPtr<xml::QName>& qname) {
    declareNamespace(qname->prefixRef(), qname->namespaceUriRef());
    return *this;
}

JsonStreamWriter& JsonStreamWriterImpl::writeNamespace(const xml::QName& qname) {
    declareNamespace(qname.prefixRef(), qname.namespaceUriRef());
    return *this;
}

JsonStreamWriter& JsonStreamWriterImpl::writeArrayProperty(const std::string& tagValue, JsonValType jsonType) {
    writeMemberSepChar();
    writeIdent();
    writeJsonValue(tagValue, jsonType);
    return *this;
}

JsonStreamWriter& JsonStreamWriterImpl::writeObjProperty(const xml::QName& qname, const std::string& tagValue,
                                                         JsonValType jsonType) {
    member(qname.prefixRef(), qname.localNameRef(), tagValue, jsonType);
    return *this;
}

JsonStreamWriter& JsonStreamWriterImpl::writeObjProperty(const std::string& tagLocalname, const std::string& tagValue,
                                                         JsonValType jsonType) {
    member(std::string_view(), tagLocalname, tagValue, jsonType);
    return *this;
}

void JsonStreamWriterImpl::continueFrom(const JsonStreamWriterImpl& other, bool afterMember) {
    tagStack.assign(other.tagStack.begin(), other.tagStack.begin() + static_cast<std::ptrdiff_t>(other.depth));
    depth = other.depth;
    ident = other.ident;
    needSepChar = other.needSepChar || afterMember;
}

JsonStreamWriterImpl& JsonStreamWriterImpl::startInstanceEntry(const xml::QName* tag, std::string_view tagValue,
                                                               std::string_view updated, std::string_view selfHref,
                                                               const xml::QName& object, std::size_t& tagAt) {
    const std::string_view prefix = object.prefixRef();
    const std::string_view uri = object.namespaceUriRef();
    const std::size_t level = ident > 0 ? static_cast<std::size_t>(ident) : 0;
    // The deepest line is the self link's, three levels in.
    char* const start = document != nullptr && 2 * (level + 3) <= kLineBlanks
                            ? document->room(400 + 32 * (level + 3) + tagValue.size() + updated.size() +
                                             selfHref.size() + 2 * uri.size() + prefix.size() +
                                             (tag != nullptr ? tag->prefixRef().size() + tag->localNameRef().size() : 0))
                            : nullptr;
    if (start == nullptr) {
        startEntry();
        tagAt = 0;
        if (tag != nullptr) {
            writeObjProperty(*tag, std::string(tagValue), stringVal);
            if (document != nullptr)
                tagAt = document->size() - tagValue.size() - 1;
        }
        writeUpdated(std::string(updated));
        startLinks();
        writeLink("self", std::string(selfHref));
        endLinks();
        startContent();
        writeAtTypeValue(object);
        writeNamespace(object);
        startLinks();
        return *this;
    }
    char* o = start;
    const auto put = [&o](std::string_view text) { o = DocumentBuffer::copy(o, text.data(), text.size()); };
    // Indentation as startLine writes it: 64 blanks, those past it written
    // over (the room holds them).
    const auto indent = [&o](std::size_t levels) {
        DocumentBuffer::blankWords(o);
        o += 2 * levels;
    };
    const auto line = [&o, &indent](std::size_t levels) {
        *o++ = ',';
        *o++ = '\n';
        indent(levels);
    };
    if (needSepChar) {
        put(",\n");
        needSepChar = false;
    }
    indent(level);
    put("{\n");
    push();
    indent(level + 1);
    if (tag != nullptr) {
        o = memberNameAt(o, tag->prefixRef(), tag->localNameRef());
        *o++ = '"';
        tagAt = document->size() + static_cast<std::size_t>(o - start);
        put(tagValue);
        *o++ = '"';
        line(level + 1);
    }
    put("\"updated\" : \"");
    put(updated);
    put("\"");
    line(level + 1);
    put("\"links\" : [\n");
    indent(level + 2);
    put("{\n");
    indent(level + 3);
    put("\"rel\" : \"self\"");
    line(level + 3);
    put("\"href\" : \"");
    put(selfHref);
    put("\"\n");
    indent(level + 2);
    put("}\n");
    indent(level + 1);
    put("]");
    line(level + 1);
    put("\"content-type\" : \"application/json\"");
    line(level + 1);
    put("\"content\" : {\n");
    push();
    indent(level + 2);
    put("\"@type\" : \"");
    put(uri);
    put("\"");
    if (!prefix.empty() && !uri.empty() && !hasPrefixNamespace(prefix, uri)) {
        line(level + 2);
        put("\"xmlns$");
        put(prefix);
        put("\" : \"");
        put(uri);
        put("\"");
        top()->addPair(prefix, uri);
    }
    line(level + 2);
    put("\"links\" : [\n");
    document->commit(o);
    ident = static_cast<std::int32_t>(level + 3);
    return *this;
}

JsonStreamWriterImpl& JsonStreamWriterImpl::writeMember(std::string_view prefix, std::string_view localName,
                                                       std::string_view value, JsonValType jsonType, bool named) {
    if (named) {
        member(prefix, localName, value, jsonType);
    } else {
        writeMemberSepChar();
        writeIdent();
        writeJsonValue(value, jsonType);
    }
    return *this;
}

JsonStreamWriterImpl& JsonStreamWriterImpl::writeTextMember(std::string_view prefix, std::string_view localName,
                                                           std::string_view text, JsonValType jsonType, bool named,
                                                           bool* clean) {
    // Most names and values have nothing to escape (nor a NUL to end
    // them): their line is written in place.
    const bool plain = JsonEscaping::clean(text.data(), text.size()) &&
                       (!named || JsonEscaping::clean(localName.data(), localName.size()));
    if (clean != nullptr)
        *clean = plain;
    if (plain) {
        if (char* o = startLine((named ? prefix.size() + localName.size() : 0) + text.size() + kMemberFrame)) {
            if (named)
                o = memberNameAt(o, prefix, localName);
            endLine(valueAt(o, text, jsonType));
            needSepChar = true;
            return *this;
        }
    }
    writeMemberSepChar();
    writeIdent();
    if (named) {
        putChar('"');
        if (!prefix.empty()) {
            put(prefix);
            putChar('$');
        }
        putEscaped(localName.data(), localName.size(), false);
        put("\" : ");
    }
    switch (jsonType) {
    case stringVal:
        putChar('"');
        putEscaped(text.data(), text.size(), true);
        putChar('"');
        needSepChar = true;
        return *this;
    case booleanVal:
    case nullVal:
        // Neither reads more than whether the text is "true", which no
        // escaping changes.
        writeJsonValue(text.substr(0, text.find('\0')), jsonType);
        return *this;
    default:
        putEscaped(text.data(), text.size(), true);
        needSepChar = true;
        return *this;
    }
}

JsonStreamWriter& JsonStreamWriterImpl::writeExpandProperty(const std::string& tagLocalname,
                                                            const std::string& tagValue) {
    writeMemberSepChar();
    writeIdent();
    putMemberName(std::string_view(), tagLocalname);
    put(tagValue);
    needSepChar = true;
    return *this;
}

JsonStreamWriter& JsonStreamWriterImpl::startDocument() { return *this; }
JsonStreamWriter& JsonStreamWriterImpl::endDocument() { return *this; }
JsonStreamWriter& JsonStreamWriterImpl::startFeed() { return startObject(); }
JsonStreamWriter& JsonStreamWriterImpl::endFeed() { return endObject(); }

JsonStreamWriter& JsonStreamWriterImpl::startEntries() {
    openNamed(std::string_view(), "entries", '[');
    return *this;
}

JsonStreamWriter& JsonStreamWriterImpl::endEntries() { return endArray(); }
JsonStreamWriter& JsonStreamWriterImpl::startEntry() { return startObject(); }
JsonStreamWriter& JsonStreamWriterImpl::endEntry() { return endObject(); }

JsonStreamWriter& JsonStreamWriterImpl::startContent() {
    member(std::string_view(), "content-type", "application/json", stringVal);
    push();
    openNamed(std::string_view(), "content", '{');
    return *this;
}

JsonStreamWriter& JsonStreamWriterImpl::endContent() { return endObject(); }

JsonStreamWriter& JsonStreamWriterImpl::startLinks() {
    openNamed(std::string_view(), "links", '[');
    return *this;
}

JsonStreamWriter& JsonStreamWriterImpl::endLinks() { return endArray(); }

JsonStreamWriter& JsonStreamWriterImpl::writeId(const std::string& id) {
    member(std::string_view(), "id", id, stringVal);
    return *this;
}

JsonStreamWriter& JsonStreamWriterImpl::writeUpdated(const std::string& updated) {
    member(std::string_view(), "updated", updated, stringVal);
    return *this;
}

JsonStreamWriter& JsonStreamWriterImpl::writeLinkStart(const std::string& rel, const std::string& iri) {
    startObject();
    member(std::string_view(), "rel", rel, stringVal);
    member(std::string_view(), "href", iri, stringVal);
    return *this;
}

JsonStreamWriter& JsonStreamWriterImpl::writeLinkEnd() { return endObject(); }

JsonStreamWriter& JsonStreamWriterImpl::writeLink(const std::string& rel, const std::string& iri) {
    writeLinkStart(rel, iri);
    return endObject();
}

JsonStreamWriter& JsonStreamWriterImpl::writeLinkSelf(const std::string& iri) {
    static const std::string self("self");
    return writeLink(self, iri);
}

JsonStreamWriter& JsonStreamWriterImpl::writeLinkNext(const std::string& iri) {
    static const std::string next("next");
    return writeLink(next, iri);
}

JsonStreamWriter& JsonStreamWriterImpl::writeMemberSepChar() {
    if (needSepChar) {
        putChar(',');
        lineBreak();
        needSepChar = false;
    }
    return *this;
}

JsonStreamWriter& JsonStreamWriterImpl::flush() {
    out.flush();
    return *this;
}

JsonStreamWriter& JsonStreamWriterImpl::startAttributes() {
    openNamed(std::string_view(), "attributes", '[');
    return *this;
}

JsonStreamWriter& JsonStreamWriterImpl::endAttributes() { return endArray(); }

JsonStreamWriter& JsonStreamWriterImpl::startRelationships() {
    openNamed(std::string_view(), "relationships", '[');
    return *this;
}

JsonStreamWriter& JsonStreamWriterImpl::endRelationships() { return endArray(); }

JsonStreamWriter& JsonStreamWriterImpl::startActions() {
    openNamed(std::string_view(), "actions", '[');
    return *this;
}

JsonStreamWriter& JsonStreamWriterImpl::endActions() { return endArray(); }

JsonStreamWriter& JsonStreamWriterImpl::writeAction(const std::string& relValue) {
    startObject();
    member(std::string_view(), C::ATOM_LINK_REL, relValue, stringVal);
    return endObject();
}

JsonStreamWriter& JsonStreamWriterImpl::writeProperty(const std::string& propType, const std::string& propName,
                                                      const std::string& refType) {
    startObject();
    member(std::string_view(), "name", propName, stringVal);
    openStringMember("type");
    if (refType == kGeneric) {
        put(kQumoSchema);
        put(kDatatypesPath);
        put(refType);
    } else {
        put(kXsdDatatypes);
    }
    putChar(':');
    put(propType);
    closeStringMember();
    return endObject();
}

JsonStreamWriter& JsonStreamWriterImpl::writeStartVSCType(const std::string& ns, const std::string& name) {
    declareNamespace(kVscPrefix, kVscUri);
    member(std::string_view(), "xmlns$atom", kAtomUri, stringVal);
    member(std::string_view(), "xmlns$inst", ns, stringVal);
    member(std::string_view(), "name", name, stringVal);
    member(std::string_view(), "namespace", ns, stringVal);
    return *this;
}

JsonStreamWriter& JsonStreamWriterImpl::writeTypeRel(const std::string& refClassName, const std::string& refClassRole,
                                                     const std::string& relationshipName,
                                                     const std::string& relNamespace) {
    startObject();
    member(std::string_view(), "name", refClassName, stringVal);
    member(std::string_view(), "relType", relationshipName, stringVal);
    openStringMember("type");
    put(kRelationshipBase);
    put(relNamespace);
    putChar('/');
    put(relationshipName);
    putChar('/');
    put(refClassRole);
    closeStringMember();
    member(std::string_view(), "description", relationshipName, stringVal);
    return endObject();
}

JsonStreamWriter& JsonStreamWriterImpl::writeOtherLinks(const std::string& iri) {
    writeLink(relation(kRelnPrCreate), iri);
    writeLink(relation(kRelnPrUpdate), iri);
    scratch.assign(iri).append(kInstancesPath);
    return writeLink(relation(kRelnInstances), scratch);
}

}  // namespace writer
}  // namespace tavra
