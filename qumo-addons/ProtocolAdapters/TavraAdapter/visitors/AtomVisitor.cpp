#include "AtomVisitor.h"

#include "AtomVisitorSupport.h"
#include "CIMUtil.h"
#include "CWexaObject.h"
#include "CWexaType.h"
#include "CimOverTavraHttpRequest.h"
#include "Constants.h"
#include "IWexaClass.h"
#include "IWexaInstanceName.h"
#include "IWexaObject.h"
#include "IWexaProperty.h"
#include "IWexaValue.h"
#include "TavraExtrinsicResponse.h"
#include "TavraHttpRequest.h"
#include "ValueText.h"
#include "VisitorUtils.h"
#include "CI_XmlScan.h"

namespace tavra {
namespace visitors {

namespace {

typedef AtomVisitorSupport Support;
using atom::Constants;

// Built at compile time from the schema host, so no initialisation order
// can leave it unset.
constexpr auto InlineUri = atom::detail::join(atom::detail::kSchemaBase, "/atom/ext/");

const FeedVisitorBase::Format AtomFormat = {&Support::xmlEscape, "&amp;", false, "application/atom+xml",
                                            "AtomVisitor"};

}  // namespace

const char* const AtomVisitor::INLINE_URI = InlineUri.data();
const char* const AtomVisitor::INLINE_LOCALNAME = "inline";
const char* const AtomVisitor::INLINE_PREFIX = "ae";

AtomVisitor::AtomVisitor(VisitorConfig& config)
    : FeedVisitorBase(config, AtomFormat), out(ss)
{
    const std::string title = Support::xmlEscape(visitorConfig.getUriWithoutQuery());
    std::string self = feedSelfHref();
    if (!visitorConfig.getAppendOutput())
        out.startDocument();
    out.startFeed()
        .writeNamespace(etagQName)
        .writeTitle(title)
        .writeUpdated(VisitorUtils::now())
        .startAuthor()
        .writeAuthor("QUMO TAVRA Atom Feed Generator")
        .endAuthor()
        .writeId(VisitorUtils::generateId())
        .writeLinkSelf(self);
    appendPaginationParams(enumerationContext, self);
}

AtomVisitor::AtomVisitor(VisitorConfig& config, const AtomVisitor& continued)
    : FeedVisitorBase(config, AtomFormat), out(ss)
{
    markContinuation();
    out.continueFrom(continued.out);
}

std::unique_ptr<FeedVisitorBase> AtomVisitor::continuation(VisitorConfig& config)
{
    return std::unique_ptr<FeedVisitorBase>(new AtomVisitor(config, *this));
}

AtomVisitor::~AtomVisitor()
{
    finishDocument([this] { out.endFeed(); });
}

std::string AtomVisitor::getSepChar(const std::string& uri) { return separator(uri, AtomFormat.ampersand); }

// ---- instances --------------------------------------------------------

void AtomVisitor::visit(IWexaObject& object)
{
    enterObject(object);
    // Held: relationship links make other names current on the way.
    const WXNSmrPtr<xml::QName> objectName = currentObejctQName;
    // The entries of a feed mostly share their title: made once per
    // namespace and class.
    const std::string& nameSpace = localNamespace(object);
    const WXNString& className = object.getClassName();
    const char* const classData = className.data() == nullptr ? "" : className.data();
    const size_t classLength = className.data() == nullptr ? 0 : className.length();
    if (!titleMade || titleNamespace != nameSpace ||
        titleClass.compare(0, std::string::npos, classData, classLength) != 0) {
        titleNamespace = nameSpace;
        titleClass.assign(classData, classLength);
        escapedTitle = Support::xmlEscape(titleNamespace + ":" + titleClass);
        titleMade = true;
    }
    // The hrefs of the entries are made in buffers they reuse.
    selfHrefOf(object, selfHref);
    encodedHref.assign(selfHref);
    VisitorUtils::encodevalue(encodedHref);
    char id[EntryIdSource::ID_LENGTH];
    entryIds.next(id);

    // No digest (FIPS mode): no tag at all. The tag is filled in later, with
    // those of the next entries, its input made in the property walk.
    const bool tagged = tagDigest.available();
    size_t tagAt = 0;
    out.startInstanceEntry(tagged ? etagQName.Get() : nullptr,
                           std::string_view(InstanceTagDigest::PLACEHOLDER, InstanceTagDigest::TAG_LENGTH), escapedTitle,
                           VisitorUtils::nowText(), std::string_view(id, sizeof id),
                           Support::xmlEscaped(encodedHref, escapedHref), *objectName, tagAt);
    entryTagInput = tagged ? deferTag(object, tagAt) : nullptr;
    writeEditLink(object, selfHref);
    writeActionLinks(object, selfHref);
    writeRelLinks(object);
    struct Entered {
        const xml::QName*& name;
        ~Entered() { name = nullptr; }
    } entered{entryName = objectName.Get()};
    visitSelectedProperties(object, entryTagInput);
    // The object's element, the content and the entry.
    out.endElements(3);
}

void AtomVisitor::visit(IWexaProperty& property, IWexaValue& value)
{
    // Only an entry's own property takes it: its nested values do not.
    std::string* const tagInput = takeTagInput();
    ValueText::HeldType held;
    const IWexaType* const type = ValueText::typeOf(value, held);
    if (type == nullptr)
        return;
    if (!type->isArray() && !type->isReference() && !type->isObject()) {
        if (type->isAtomic())
            writeAtomic(property, value, *type, tagInput);
        return;
    }
    xml::QName elementName(*currentObejctQName);
    elementName.setLocalName(Support::text(property.getName()));
    if (type->isArray()) {
        out.startElement(elementName);
        WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > > elements = value.getArray();
        if (!elements.IsNull()) {
            WXNValSlistIterator<WXNSmrPtr<IWexaValue> > it(*elements);
            while (++it) {
                // A NULL element of any type keeps its place, marked
                // xsi:nil: an empty element would be an empty string.
                if (it.key().IsNull() || !it.key()->isAssigned())
                    writeNil(elementName);
                else
                    visit(property, *it.key());
            }
        }
        out.endElement();
    } else if (type->isReference()) {
        writeNestedValue(elementName, value.getReference(), nullptr);
    } else if (type->isObject()) {
        WXNSmrPtr<IWexaObject> embedded = value.getObject();
        if (!embedded.IsNull())
            writeNestedValue(elementName, embedded->getInstanceName(), embedded.Get());
    }
}

// The commonest element of a feed: one property's value as text. Its
// element name is kept and changed in place, and a string value is written
// from where the value holds it, with no copy in between. The text the
// value's tag reads (ValueText's) is made once, for both.
void AtomVisitor::writeAtomic(IWexaProperty& property, IWexaValue& value, const IWexaType& type,
                              std::string* tagInput)
{
    const xml::QName& current = *currentObejctQName;
    const WXNString& name = property.getName();
    const std::string_view localName(name.data() == nullptr ? "" : name.data(),
                                     name.data() == nullptr ? 0 : name.length());

    const char* data = nullptr;
    size_t length = 0;
    // A datetime is written in XML Schema form; any other value is its
    // plain text, read in place for a string and into a reused buffer
    // otherwise.
    const bool datetime = ValueText::isDatetime(type);
    bool clean = false;
    if (datetime || !ValueText::storedStringView(value, data, length)) {
        if (datetime) {
            rawText.clear();
            ValueText::append(value, rawText);
            Support::xsDatetime(rawText, valueText);
        } else {
            valueText.clear();
            ValueText::append(value, valueText);
        }
        data = valueText.data();
        length = valueText.size();
        if (tagInput != nullptr)
            tagInput->append(datetime ? rawText : valueText);
        clean = xmlClean(data, length);
    } else {
        // A NUL is not clean: a clean string holds none and is read once.
        clean = xmlClean(data, length);
        if (!clean) {
            length = ValueText::cutAtNul(data, length);
            clean = xmlClean(data, length);
        }
        if (tagInput != nullptr)
            tagInput->append(data, length);
    }
    if (tagInput != nullptr)
        tagTextTaken();
    // Most values need no escaping: written as they are, uncopied.
    const bool inScope = &current == entryName;
    if (clean) {
        out.writeTextElement(current.prefixRef(), localName, current.namespaceUriRef(),
                             std::string_view(data, length), inScope);
        return;
    }
    const std::string escaped = Support::text(CIMUtil::xmlEncode(WXNString(std::string(data, length).c_str())));
    out.writeTextElement(current.prefixRef(), localName, current.namespaceUriRef(), escaped, inScope);
}

bool AtomVisitor::xmlClean(const std::string& text) { return xmlClean(text.data(), text.size()); }

bool AtomVisitor::xmlClean(const char* data, size_t n)
{
    // What CIMUtil::xmlEncode returns unchanged; a NUL (which ends the C
    // text it reads) is not clean either.
    return CI_XmlScan::next<CI_XmlScan::QUOTE | CI_XmlScan::DEL>(data, data + n) == data + n;
}

void AtomVisitor::writeNil(const xml::QName& elementName)
{
    static const WXNSmrPtr<xml::QName> xsi(new xml::QName(CIMValueText::XSI_NAMESPACE, "nil", "xsi"));
    out.startElement(elementName).writeNamespace(xsi).writeAttribute(*xsi, "true").endElement();
}

// A reference (its keys) or an embedded object (all its properties) as an
// element named like the property holding an element of the referenced
// class in a namespace of its own, under a new internal prefix.
void AtomVisitor::writeNestedValue(const xml::QName& elementName,
                                   const WXNSmrPtr<IWexaInstanceName>& name, IWexaObject* embedded)
{
    writeNested(
        name, embedded,
        [&] {
            xml::QName outer(elementName);
            outer.setNamespaceUri("");
            out.startElement(outer).startElement(xml::QName(*currentObejctQName));
        },
        [&] { out.endElement().endElement(); });
}

void AtomVisitor::visit(WXNString name, WXNString type, WXNString propDef)
{
    out.writeProperty(Support::xmlEscape(Support::text(type)), Support::xmlEscape(Support::text(name)),
                      Support::text(propDef));
}

// ---- edit, action and relationship links -------------------------------

void AtomVisitor::putLink(const std::string& rel, const std::string& href) { out.writeLink(rel, href); }

void AtomVisitor::putNextLink(const std::string& href) { out.writeLinkNext(href); }

void AtomVisitor::putClassAction(const std::string& rel)
{
    out.startElement(xml::QName(Constants::VSC_URI, Constants::VSC_ACTION, Constants::VSC_PREFIX))
        .writeAttribute("rel", rel)
        .endElement();
}

void AtomVisitor::putRelLinkStart(const std::string& rel, const std::string& href) { out.startLink(rel, href); }

void AtomVisitor::putRelLinkEnd() { out.endLink(); }

void AtomVisitor::putTypeRel(const std::string& refClass, const std::string& role, const std::string& name,
                             const std::string& nameSpace)
{
    out.writeTypeRel(refClass, role, name, nameSpace);
}

// The related instances as a nested feed in an "inline" element: all of
// them, or the first page when expanded feeds are paged.
void AtomVisitor::putExpansion(const AtomVisitorSupport::Related& found, int pageSize,
                               const std::string& linkUri)
{
    // An empty page still writes an (empty) inline element.
    const std::string nested = pageSize == 0 || !found.objects.empty()
                                   ? nestedFeed<AtomVisitor>(found, pageSize, linkUri)
                                   : std::string();
    out.startElement(xml::QName(INLINE_URI, INLINE_LOCALNAME, INLINE_PREFIX)).writeString(nested).endElement();
}

// ---- classes ----------------------------------------------------------

void AtomVisitor::visit(IWexaClass& cls)
{
    enterClass(cls);
    const std::string className = Support::text(cls.getName());
    std::string title = className;
    std::string id = getSelfHref(cls);
    std::string typeName = className;
    const bool prCreate = tavraCimRequest.getTavraHttpRequest().getPRCreate();
    if (prCreate) {
        title += " Create Partial Representation";
        id += "/PR_Create";
        typeName += "_PR_CREATE";
    }
    const std::string escapedId = Support::xmlEscape(id);
    out.startEntry()
        .writeTitle(Support::xmlEscape(title))
        .writeId(escapedId)
        .writeUpdated(VisitorUtils::now())
        .writeLinkSelf(escapedId)
        .startContent(writer::AtomStreamWriter::CONTENT_XML)
        .writeStartVSCType(Constants::INST_URI, Support::xmlEscape(typeName))
        .writeOtherLinks(Support::xmlEscape(getSelfHref(cls)));
    writeEditLink(cls);
    writeActionLinks(cls);
    writeRelLinks(cls);

    visitPropertyDefs(cls, prCreate);
    out.endElement().endContent().endEntry();
}

void AtomVisitor::writeRelLinks(IWexaClass& cls)
{
    if (!visitorConfig.getGenerateRelationshipLinks())
        return;
    WXNSmrPtr<IWexaClass> base = cls.getBaseClass();
    if (!base.IsNull())
        out.writeLink(Constants::ATOM_TYPE_PARENT_URI, Support::xmlEscape(getSelfHref(*base)));
    writeTypeRels(cls);
}

// ---- method results ---------------------------------------------------

void AtomVisitor::visit(TavraExtrinsicResponse& response)
{
    WXNSmrPtr<IWexaInstanceName> name = response.getInstanceName();
    WXNSmrPtr<IWexaValue> returnValue = response.getReturnValue();
    TavraExtrinsicResponse::ParameterListPtr parameters = response.getOutputParameters();

    CWexaObject object(name->getNameSpacePath(), name->getClassname(), "", name->getKeyProperties());
    const xml::QName objectName = enterObject(object);
    const xml::QName parametersName(objectName.getNamespaceUri(), "parameters", objectName.getPrefix());
    const std::string title =
        localNamespace(object) + ":" + Support::text(object.getClassName());
    std::string selfHref = getSelfHref(object);
    VisitorUtils::encodevalue(selfHref);

    out.startEntry()
        .writeTitle(Support::xmlEscape(title))
        .writeUpdated(VisitorUtils::now())
        .writeId(VisitorUtils::generateId())
        .writeLink("self", Support::xmlEscape(selfHref))
        .startContent(writer::AtomStreamWriter::CONTENT_XML)
        .startElement(objectName)
        .startElement(parametersName);
    visitParameters(parameters);
    out.endElement();
    visitReturnValue(returnValue);
    out.endElement().endContent().endEntry();
}

}  // namespace visitors
}  // namespace tavra
