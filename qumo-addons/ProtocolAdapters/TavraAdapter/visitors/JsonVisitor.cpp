#include "JsonVisitor.h"

#include "CWexaObject.h"
#include "CWexaType.h"
#include "CimOverTavraHttpRequest.h"
#include "Constants.h"
#include "IWexaClass.h"
#include "IWexaInstanceName.h"
#include "IWexaObject.h"
#include "IWexaProperty.h"
#include "IWexaValue.h"
#include "JsonEscaping.h"
#include "TavraExtrinsicResponse.h"
#include "TavraHttpRequest.h"
#include "ValueText.h"
#include "VisitorUtils.h"

namespace tavra {
namespace visitors {

namespace {

typedef AtomVisitorSupport Support;
typedef writer::JsonStreamWriter Writer;
using atom::Constants;

// Member names are built from CIM property names, so local names are escaped
// too.
const FeedVisitorBase::Format JsonFormat = {&Support::jsonEscape, "&", true, "application/json", "JsonVisitor"};

bool oneOf(const WXNString& name, const char* const* names)
{
    for (; *names != nullptr; ++names) {
        if (name.compareTo(*names, 0) == 0)
            return true;
    }
    return false;
}

// A JSON number: optional minus, digits without a leading zero, an optional
// fraction and exponent.
bool isJsonNumber(const std::string& text)
{
    size_t i = 0;
    const size_t n = text.size();
    auto digits = [&]() {
        const size_t start = i;
        while (i < n && text[i] >= '0' && text[i] <= '9')
            ++i;
        return i - start;
    };
    if (i < n && text[i] == '-')
        ++i;
    const size_t start = i;
    const size_t integer = digits();
    if (integer == 0 || (integer > 1 && text[start] == '0'))
        return false;
    if (i < n && text[i] == '.') {
        ++i;
        if (digits() == 0)
            return false;
    }
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-'))
            ++i;
        if (digits() == 0)
            return false;
    }
    return i == n;
}

}  // namespace

const char* const JsonVisitor::INLINE_LOCALNAME = "inline";

JsonVisitor::JsonVisitor(VisitorConfig& config) : FeedVisitorBase(config, JsonFormat), out(ss)
{
    std::string self = feedSelfHref();
    if (!visitorConfig.getAppendOutput())
        out.startDocument();
    out.startFeed()
        .writeNamespace(etagQName)
        .writeUpdated(VisitorUtils::now())
        .writeId(VisitorUtils::generateId())
        .startLinks()
        .writeLinkSelf(self);
    appendPaginationParams(enumerationContext, self);
    out.endLinks().startEntries();
}

JsonVisitor::JsonVisitor(VisitorConfig& config, const JsonVisitor& continued)
    : FeedVisitorBase(config, JsonFormat), out(ss)
{
    markContinuation();
    // Its first entry follows another.
    out.continueFrom(continued.out, true);
}

std::unique_ptr<FeedVisitorBase> JsonVisitor::continuation(VisitorConfig& config)
{
    return std::unique_ptr<FeedVisitorBase>(new JsonVisitor(config, *this));
}

JsonVisitor::~JsonVisitor()
{
    finishDocument([this] { out.endEntries().endFeed(); });
}

std::string JsonVisitor::getSepChar(const std::string& uri) { return separator(uri, JsonFormat.ampersand); }

// ---- instances --------------------------------------------------------

void JsonVisitor::visit(IWexaObject& object)
{
    const xml::QName& objectName = enterObject(object);
    // The hrefs of the entries are made in buffers they reuse.
    selfHrefOf(object, selfHref);
    encodedHref.assign(selfHref);
    VisitorUtils::encodevalue(encodedHref);
    const std::string* linkHref = &encodedHref;
    if (!writer::JsonEscaping::clean(encodedHref.data(), encodedHref.size())) {
        escapedHref.clear();
        writer::JsonEscaping::append(encodedHref.data(), encodedHref.size(), escapedHref);
        linkHref = &escapedHref;
    }

    // No digest (FIPS mode): no tag at all. The tag is filled in later, with
    // those of the next entries, its input made as the values are written.
    const bool tagged = tagDigest.available();
    size_t tagAt = 0;
    out.startInstanceEntry(tagged ? etagQName.Get() : nullptr,
                           std::string_view(InstanceTagDigest::PLACEHOLDER, InstanceTagDigest::TAG_LENGTH),
                           VisitorUtils::nowText(), *linkHref, objectName, tagAt);
    entryTagInput = tagged ? deferTag(object, tagAt) : nullptr;
    writeEditLink(object, selfHref);
    writeActionLinks(object, selfHref);
    writeRelLinks(object);
    out.endLinks();
    visitSelectedProperties(object, entryTagInput);
    out.endContent().endEntry();
}

void JsonVisitor::visit(IWexaProperty& property, IWexaValue& value) { visit(property, value, false); }

void JsonVisitor::visit(IWexaProperty& property, IWexaValue& value, bool isArrayMember)
{
    // Only an entry's own property takes it: its nested values do not.
    std::string* const tagInput = takeTagInput();
    ValueText::HeldType held;
    const IWexaType* const type = ValueText::typeOf(value, held);
    if (type == nullptr)
        return;
    if (!type->isArray() && !type->isReference() && !type->isObject()) {
        if (type->isAtomic())
            writeAtomic(property, value, *type, isArrayMember, tagInput);
        return;
    }
    xml::QName memberName(*currentObejctQName);
    memberName.setLocalName(Support::jsonEscape(Support::text(property.getName())));
    if (type->isArray()) {
        if (isArrayMember)
            out.startArray();
        else
            out.startArray(memberName);
        WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > > elements = value.getArray();
        if (!elements.IsNull()) {
            WXNValSlistIterator<WXNSmrPtr<IWexaValue> > it(*elements);
            while (++it) {
                // A NULL element of any type keeps its place as null.
                if (it.key().IsNull() || !it.key()->isAssigned())
                    out.writeTextMember(std::string_view(), std::string_view(), std::string_view(), Writer::nullVal,
                                        false);
                else
                    visit(property, *it.key(), true);
            }
        }
        out.endArray();
    } else if (type->isReference()) {
        writeNestedValue(memberName, isArrayMember, value.getReference(), nullptr);
    } else if (type->isObject()) {
        WXNSmrPtr<IWexaObject> embedded = value.getObject();
        if (!embedded.IsNull())
            writeNestedValue(memberName, isArrayMember, embedded->getInstanceName(), embedded.Get());
    }
}

// The commonest member of a feed: one property's value. Its name and a
// string value are written from where they are held, escaped into the
// output as they are written; other texts are made in reused buffers.
void JsonVisitor::writeAtomic(IWexaProperty& property, IWexaValue& value, const IWexaType& type,
                              bool isArrayMember, std::string* tagInput)
{
    const char* data = nullptr;
    size_t length = 0;
    Writer::JsonValType jsonType;
    // The text of an assigned string value is its atomic text, a string
    // member (null when empty); anything else is told as before.
    const bool datetime = ValueText::isDatetime(type);
    // The text a tag reads is the one ValueText gives: the string's own,
    // the datetime's CIM text, the other values' text as written.
    const std::string* tagText = &valueText;
    // A string is read whole, a NUL included: the writer's scan stops at
    // one, and only then is the text cut for its tag.
    bool stored = false;
    if (!datetime && ValueText::storedStringView(value, data, length)) {
        stored = true;
        jsonType = length == 0 || data[0] == '\0' ? Writer::nullVal : Writer::stringVal;
        tagText = nullptr;
    } else if (datetime) {
        // A datetime is a string, null when unassigned or without text.
        rawText.clear();
        ValueText::append(value, rawText);
        tagText = &rawText;
        Support::xsDatetime(rawText, valueText);
        jsonType = !value.isAssigned() || rawText.empty() ? Writer::nullVal : Writer::stringVal;
        data = valueText.data();
        length = valueText.size();
    } else {
        valueText.clear();
        ValueText::append(value, valueText);
        jsonType = sharedJsonType(value, type);
        if (jsonType == Writer::nullVal && value.isAssigned())
            jsonType = mapWexaToJsonType(value, &valueText);
        // NaN and the infinities have no JSON number form.
        if (jsonType == Writer::doubleVal && !isJsonNumber(valueText))
            jsonType = Writer::stringVal;
        data = valueText.data();
        length = valueText.size();
    }
    if (tagInput != nullptr) {
        if (tagText != nullptr)
            tagInput->append(*tagText);
        tagTextTaken();
    }
    const std::string_view text(data, length);
    bool clean = false;
    if (isArrayMember) {
        out.writeTextMember(std::string_view(), std::string_view(), text, jsonType, false, &clean);
    } else {
        const WXNString& name = property.getName();
        const char* nameData = name.data() == nullptr ? "" : name.data();
        const size_t nameLength = name.data() == nullptr ? 0 : name.length();
        out.writeTextMember(currentObejctQName->prefixRef(), std::string_view(nameData, nameLength), text, jsonType,
                            true, &clean);
    }
    // A clean text holds no NUL.
    if (stored && tagInput != nullptr)
        tagInput->append(data, clean ? length : ValueText::cutAtNul(data, length));
}

// A reference (its keys) or an embedded object (all its properties) as an
// object with "@type" and a prefix of its own.
void JsonVisitor::writeNestedValue(const xml::QName& memberName, bool isArrayMember,
                                   const WXNSmrPtr<IWexaInstanceName>& name, IWexaObject* embedded)
{
    writeNested(
        name, embedded,
        [&] {
            if (isArrayMember) {
                out.startObject();
            } else {
                xml::QName outer(memberName);
                outer.setNamespaceUri("");
                out.startObject(outer);
            }
            out.writeAtTypeValue(*currentObejctQName).writeNamespace(*currentObejctQName);
        },
        [&] { out.endObject(); });
}

Writer::JsonValType JsonVisitor::mapWexaToJsonType(const IWexaValue& value, const std::string* atomic) const
{
    static const char* const Signed[] = {"sint64", "sint32", "sint16", "sint8", nullptr};
    static const char* const Unsigned[] = {"uint64", "uint32", "uint16", "uint8", nullptr};
    static const char* const Reals[] = {"real32", "real64", nullptr};
    if (!value.isAssigned())
        return Writer::nullVal;
    WXNSmrPtr<IWexaType> type = value.getType();
    if (type.IsNull() || !type->isAtomic())
        return Writer::nullVal;
    const WXNString name = type->getName();
    if (oneOf(name, Signed))
        return Writer::intVal;
    if (oneOf(name, Unsigned))
        return Writer::uintVal;
    if (name.compareTo("boolean", 0) == 0)
        return Writer::booleanVal;
    if (oneOf(name, Reals))
        return Writer::doubleVal;
    // The atomic text is the value's own text but for a datetime.
    if (atomic != nullptr && name.compareTo("datetime", 0) != 0)
        return atomic->empty() ? Writer::nullVal : Writer::stringVal;
    return ValueText::of(value).empty() ? Writer::nullVal : Writer::stringVal;
}

// mapWexaToJsonType of an assigned value of a shared numeric or boolean
// type, told by the type's address; null for any other (then asked of
// mapWexaToJsonType).
Writer::JsonValType JsonVisitor::sharedJsonType(const IWexaValue& value, const IWexaType& type)
{
    if (!value.isAssigned())
        return Writer::nullVal;
    const IWexaType* const t = &type;
    if (t == CWexaType::uint8.Get() || t == CWexaType::uint16.Get() || t == CWexaType::uint32.Get() ||
        t == CWexaType::uint64.Get())
        return Writer::uintVal;
    if (t == CWexaType::sint8.Get() || t == CWexaType::sint16.Get() || t == CWexaType::sint32.Get() ||
        t == CWexaType::sint64.Get())
        return Writer::intVal;
    if (t == CWexaType::boolean.Get())
        return Writer::booleanVal;
    if (t == CWexaType::real32.Get() || t == CWexaType::real64.Get())
        return Writer::doubleVal;
    return Writer::nullVal;
}

bool JsonVisitor::jsonClean(const std::string& text) { return jsonClean(text.data(), text.size()); }

bool JsonVisitor::jsonClean(const char* data, size_t n) { return writer::JsonEscaping::clean(data, n); }

std::string JsonVisitor::jsonEncode(const char* text) const
{
    return text == nullptr ? std::string() : Support::jsonEscape(text);
}

void JsonVisitor::visit(WXNString name, WXNString type, WXNString propDef)
{
    out.writeProperty(Support::jsonEscape(Support::text(type)), Support::jsonEscape(Support::text(name)),
                      Support::text(propDef));
}

// ---- edit, action and relationship links -------------------------------

void JsonVisitor::putLink(const std::string& rel, const std::string& href) { out.writeLink(rel, href); }

void JsonVisitor::putNextLink(const std::string& href) { out.writeLinkNext(href); }

void JsonVisitor::putClassAction(const std::string& rel) { out.writeAction(rel); }

void JsonVisitor::putRelLinkStart(const std::string& rel, const std::string& href) { out.writeLinkStart(rel, href); }

void JsonVisitor::putRelLinkEnd() { out.writeLinkEnd(); }

void JsonVisitor::putTypeRel(const std::string& refClass, const std::string& role, const std::string& name,
                             const std::string& nameSpace)
{
    out.writeTypeRel(refClass, role, name, nameSpace);
}

// The related instances as a nested feed in the member "inline": all of
// them, or the first page when expanded feeds are paged.
void JsonVisitor::putExpansion(const AtomVisitorSupport::Related& found, int pageSize,
                               const std::string& linkUri)
{
    // An empty page writes no member "inline".
    if (pageSize > 0 && found.objects.empty())
        return;
    out.writeExpandProperty(INLINE_LOCALNAME, nestedFeed<JsonVisitor>(found, pageSize, linkUri));
}

// ---- classes ----------------------------------------------------------

void JsonVisitor::visit(IWexaClass& cls)
{
    enterClass(cls);
    const std::string className = Support::text(cls.getName());
    std::string id = getSelfHref(cls);
    std::string typeName = className;
    const bool prCreate = tavraCimRequest.getTavraHttpRequest().getPRCreate();
    if (prCreate) {
        id += "/PR_Create";
        typeName += "_PR_CREATE";
    }
    out.startEntry()
        .writeUpdated(VisitorUtils::now())
        .startLinks()
        .writeLinkSelf(Support::jsonEscape(id))
        .endLinks()
        .startContent()
        .writeStartVSCType(Constants::INST_URI, Support::jsonEscape(typeName))
        .startLinks();
    writeParentLink(cls);
    out.writeOtherLinks(Support::jsonEscape(getSelfHref(cls))).endLinks().startActions();
    writeEditLink(cls);
    writeActionLinks(cls);
    out.endActions().startRelationships();
    writeRelLinks(cls);
    out.endRelationships().startAttributes();

    visitPropertyDefs(cls, prCreate);
    out.endAttributes().endContent().endEntry();
}

void JsonVisitor::writeParentLink(IWexaClass& cls)
{
    WXNSmrPtr<IWexaClass> base = cls.getBaseClass();
    if (!base.IsNull())
        out.writeLink(Constants::ATOM_TYPE_PARENT_URI, Support::jsonEscape(getSelfHref(*base)));
}

void JsonVisitor::writeRelLinks(IWexaClass& cls)
{
    if (!visitorConfig.getGenerateRelationshipLinks())
        return;
    writeTypeRels(cls);
}

// ---- method results ---------------------------------------------------

void JsonVisitor::visit(TavraExtrinsicResponse& response)
{
    WXNSmrPtr<IWexaInstanceName> name = response.getInstanceName();
    WXNSmrPtr<IWexaValue> returnValue = response.getReturnValue();
    TavraExtrinsicResponse::ParameterListPtr parameters = response.getOutputParameters();

    CWexaObject object(name->getNameSpacePath(), name->getClassname(), "", name->getKeyProperties());
    const xml::QName objectName = enterObject(object);
    const xml::QName parametersName(objectName.getNamespaceUri(), "parameters", objectName.getPrefix());
    std::string selfHref = getSelfHref(object);
    VisitorUtils::encodevalue(selfHref);

    out.startEntry()
        .writeUpdated(VisitorUtils::now())
        .startLinks()
        .writeLink("self", Support::jsonEscape(selfHref))
        .endLinks()
        .startContent()
        .writeAtTypeValue(objectName)
        .writeNamespace(objectName)
        .startObject(parametersName);
    visitParameters(parameters);
    out.endObject();
    visitReturnValue(returnValue);
    out.endContent().endEntry();
}

}  // namespace visitors
}  // namespace tavra
