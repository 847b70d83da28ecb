#include "AtomVisitor.h"

#include <exception>

#include "AdapterUtils.h"
#include "AtomVisitorSupport.h"
#include "CIMUtil.h"
#include "CWexaInstanceName.h"
#include "CWexaObject.h"
#include "CWexaProperty.h"
#include "CimOverTavraHttpRequest.h"
#include "Constants.h"
#include "ETagMatcher.h"
#include "IPropertyDef.h"
#include "IWexaActualParameter.h"
#include "IWexaClass.h"
#include "IWexaInstanceName.h"
#include "IWexaObject.h"
#include "IWexaProperty.h"
#include "IWexaValue.h"
#include "TavraExtrinsicResponse.h"
#include "TavraHttpRequest.h"
#include "VisitorUtils.h"
#include "WexaBaseException.h"

namespace tavra {
namespace visitors {

namespace {

typedef AtomVisitorSupport Support;
using atom::Constants;

// Built at compile time from the schema host, so no initialisation order
// can leave it unset.
constexpr auto InlineUri = atom::detail::join(atom::detail::kSchemaBase, "/atom/ext/");

// Namespace URIs are built from CIM namespace and class names.
void escapeNamespace(xml::QName& name) { name.setNamespaceUri(Support::xmlEscape(name.getNamespaceUri())); }

}  // namespace

const char* const AtomVisitor::INLINE_URI = InlineUri.data();
const char* const AtomVisitor::INLINE_LOCALNAME = "inline";
const char* const AtomVisitor::INLINE_PREFIX = "ae";

AtomVisitor::AtomVisitor(VisitorConfig& config)
    : visitorConfig(config),
      wxnSocket(config.getWXNSocket()),
      ipString(VisitorUtils::getIpString(wxnSocket)),
      tavraCimRequest(config.getTavraCimRequest()),
      tok(config.getTok()),
      opContext(config.getOpHandlerContext()),
      ssHolder(config.getStringStream()),
      ss(*ssHolder),
      out(ss),
      etagQName(new xml::QName(Constants::ATOM_ETAG_URI, Constants::ATOM_ETAG_NAME,
                               Constants::ATOM_ETAG_PREFIX)),
      enumerationContext(config.getEnumerationContext()),
      prefixCounter(0)
{
    const std::string title = Support::xmlEscape(visitorConfig.getUriWithoutQuery());
    std::string self = Support::xmlEscape(getSelfHref());
    appendSelfParameters(self);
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

AtomVisitor::~AtomVisitor()
{
    // A destructor must not throw; a failure here can only be logged.
    try {
        out.endFeed();
        if (!visitorConfig.getAppendOutput())
            VisitorUtils::flushContents(ss.str(), "application/atom+xml",
                                        tavraCimRequest.getTavraHttpRequest().getHttpInputData());
    } catch (const WexaBaseException& e) {
        AdapterUtils::log("AtomVisitor", "Sending the document failed: " + e.getMessage(),
                          WexaTraceLog::WEXA_ERROR);
    } catch (const std::exception& e) {
        AdapterUtils::log("AtomVisitor", WXNString("Sending the document failed: ") + e.what(),
                          WexaTraceLog::WEXA_ERROR);
    }
}

void AtomVisitor::setPropertyList(const WXNSmrPtr<WXNValSlist<WXNString> >& list)
{
    visitorConfig.setPropertyList(list);
}

WXNSmrPtr<WXNValSlist<WXNString> > AtomVisitor::getPropertyList() const
{
    return visitorConfig.getPropertyList();
}

bool AtomVisitor::hasExpand(const std::string& relationName) const
{
    return !visitorConfig.getAppendOutput() &&
           tavraCimRequest.getTavraHttpRequest().hasExpand(relationName);
}

// ---- links ------------------------------------------------------------

std::string AtomVisitor::getSelfHref() const
{
    return Support::documentHref(visitorConfig.getUriWithoutQuery(), ipString, tavraCimRequest);
}

std::string AtomVisitor::getSelfHref(IWexaObject& object) const
{
    return Support::objectHref(object, ipString, tavraCimRequest);
}

std::string AtomVisitor::getSelfHref(IWexaClass& cls) const
{
    return Support::classHref(cls, ipString, tavraCimRequest);
}

std::string AtomVisitor::getSepChar(const std::string& uri)
{
    return uri.find('?') == std::string::npos ? "?" : "&amp;";
}

void AtomVisitor::appendSelfParameters(std::string& uri) const
{
    const TavraHttpRequest& request = tavraCimRequest.getTavraHttpRequest();
    int perPage = request.getPerPage();
    if (perPage == 0)
        perPage = visitorConfig.getPerPage();
    if (perPage > 0 && uri.find(TavraHttpRequest::PARAM_PER_PAGE) == std::string::npos)
        uri += getSepChar(uri) + TavraHttpRequest::PARAM_PER_PAGE + "=" + std::to_string(perPage);
    const std::string fields = request.getFieldsString();
    if (!fields.empty())
        uri += getSepChar(uri) + Support::xmlEscape(fields);
}

void AtomVisitor::appendPaginationParams(const std::string& context, std::string& uri)
{
    if (context.empty() || uri.find(CimOverTavraHttpRequest::ENUM_CTX) != std::string::npos)
        return;
    uri += getSepChar(uri) + CimOverTavraHttpRequest::ENUM_CTX + "=" + Support::xmlEscape(context);
    out.writeLinkNext(uri);
}

std::string AtomVisitor::generateInternalPrefix() { return "e" + std::to_string(prefixCounter++); }

// ---- instances --------------------------------------------------------

writer::AtomStreamWriter& AtomVisitor::writeStartEntry(IWexaObject& object)
{
    const WXNString etag = ETagMatcher(tavraCimRequest, "").calculateETag(object);
    out.startEntry();
    // No digest (FIPS mode): no tag at all.
    if (!etag.isNull())
        out.writeAttribute(*etagQName, Support::xmlEscape(Support::text(etag)));
    return out;
}

void AtomVisitor::visit(IWexaObject& object)
{
    VisitorUtils::formatObjectQName(object, currentObejctQName);
    escapeNamespace(*currentObejctQName);
    const xml::QName objectName(*currentObejctQName);
    const std::string title =
        VisitorUtils::getLocalNamespace(object) + ":" + Support::text(object.getClassName());
    const std::string selfHref = getSelfHref(object);
    std::string encodedHref = selfHref;
    VisitorUtils::encodevalue(encodedHref);

    writeStartEntry(object)
        .writeTitle(Support::xmlEscape(title))
        .writeUpdated(VisitorUtils::now())
        .writeId(VisitorUtils::generateId())
        .writeLink("self", Support::xmlEscape(encodedHref))
        .startContent(writer::AtomStreamWriter::CONTENT_XML)
        .startElement(objectName);
    writeEditLink(object, selfHref);
    writeActionLinks(object, selfHref);
    writeRelLinks(object);

    const WXNSmrPtr<WXNValSlist<WXNString> > propertyList = getPropertyList();
    const size_t count = object.getNumberOfProperties(true);
    for (size_t i = 0; i < count; ++i) {
        WXNSmrPtr<IWexaProperty> property = object.getPropertyAt(i, true);
        if (!property.IsNull() && VisitorUtils::canStreamProperty(property, propertyList))
            visit(*property);
    }
    out.endElement().endContent().endEntry();
}

void AtomVisitor::visit(IWexaActualParameter const& parameter)
{
    WXNSmrPtr<IWexaValue> value = parameter.getValue();
    if (value.IsNull())
        return;
    CWexaProperty property(parameter.getName(), value, false);
    visit(property);
}

void AtomVisitor::visit(IWexaProperty& property)
{
    // A property without a value (a NULL property) writes nothing, as in
    // CIM-XML, instead of failing the whole document.
    WXNSmrPtr<IWexaValue> value = property.getValue();
    if (!value.IsNull())
        visit(property, *value);
}

void AtomVisitor::visit(IWexaProperty& property, IWexaValue& value)
{
    xml::QName elementName(*currentObejctQName);
    elementName.setLocalName(Support::text(property.getName()));
    WXNSmrPtr<IWexaType> type = value.getType();
    if (type.IsNull())
        return;
    if (type->isArray()) {
        out.startElement(elementName);
        WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > > elements = value.getArray();
        if (!elements.IsNull()) {
            WXNValSlistIterator<WXNSmrPtr<IWexaValue> > it(*elements);
            while (++it) {
                if (!it.key().IsNull())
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
    } else if (type->isAtomic()) {
        out.startElement(elementName)
            .writeString(Support::text(CIMUtil::xmlEncode(WXNString(Support::atomicText(value).c_str()))))
            .endElement();
    }
}

// A reference (its keys) or an embedded object (all its properties) as an
// element named like the property holding an element of the referenced
// class in a namespace of its own, under a new internal prefix.
void AtomVisitor::writeNestedValue(const xml::QName& elementName,
                                   const WXNSmrPtr<IWexaInstanceName>& name, IWexaObject* embedded)
{
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > > keys;
    size_t count = 0;
    WXNSmrPtr<IWexaInstanceName> instanceName = name;
    if (embedded == nullptr) {
        if (name.IsNull())
            return;
        keys = name->getKeyProperties();
        count = keys.IsNull() ? 0 : keys->entries();
    } else {
        count = embedded->getNumberOfProperties(true);
        // An embedded instance need not have a path: name it by its class.
        if (instanceName.IsNull())
            instanceName = WXNSmrPtr<IWexaInstanceName>(new CWexaInstanceName(
                embedded->getClassName(), WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > >(),
                WXNSmrPtr<IWexaNameSpacePath>()));
    }
    if (count == 0)
        return;

    const WXNSmrPtr<xml::QName> saved = currentObejctQName;
    VisitorUtils::formatInstanceNameQName(instanceName, generateInternalPrefix(), currentObejctQName);
    escapeNamespace(*currentObejctQName);
    xml::QName outer(elementName);
    outer.setNamespaceUri("");
    out.startElement(outer).startElement(xml::QName(*currentObejctQName));
    if (embedded == nullptr) {
        WXNValSlistIterator<WXNSmrPtr<IWexaProperty> > it(*keys);
        while (++it) {
            if (!it.key().IsNull())
                visit(*it.key());
        }
    } else {
        for (size_t i = 0; i < count; ++i) {
            WXNSmrPtr<IWexaProperty> property = embedded->getPropertyAt(i, true);
            if (!property.IsNull())
                visit(*property);
        }
    }
    out.endElement().endElement();
    currentObejctQName = saved;
}

void AtomVisitor::visit(WXNString name, WXNString type, WXNString propDef)
{
    out.writeProperty(Support::xmlEscape(Support::text(type)), Support::xmlEscape(Support::text(name)),
                      Support::text(propDef));
}

// ---- edit, action and relationship links -------------------------------

void AtomVisitor::writeEditLink(IWexaObject& object, const std::string& selfHref)
{
    if (linkCache.capabilities(VisitorUtils::getLocalNamespace(object), Support::text(object.getClassName())).editable)
        out.writeLink("edit", Support::xmlEscape(selfHref));
}

void AtomVisitor::writeEditLink(IWexaClass& cls)
{
    if (linkCache.capabilities(Support::text(cls.getNamespace()), Support::text(cls.getName())).editable)
        out.startElement(xml::QName(Constants::VSC_URI, Constants::VSC_ACTION, Constants::VSC_PREFIX))
            .writeAttribute("rel", "edit")
            .endElement();
}

void AtomVisitor::writeActionLinks(IWexaObject& object, const std::string& selfHref)
{
    WriteActionLinks(VisitorUtils::getLocalNamespace(object), Support::text(object.getClassName()), selfHref);
}

void AtomVisitor::writeActionLinks(IWexaClass& cls)
{
    WriteActionLinks(Support::text(cls.getNamespace()), Support::text(cls.getName()), "");
}

void AtomVisitor::WriteActionLinks(const std::string& nameSpace, const std::string& className,
                                   const std::string& selfHref)
{
    const std::vector<std::string>& operations = linkCache.capabilities(nameSpace, className).operations;
    for (const std::string& operation : operations) {
        const std::string relation = Support::xmlEscape(std::string(Constants::QUMO_SCHEMA_URI) + nameSpace +
                                                        "/" + className + "/action/" + operation);
        if (selfHref.empty())
            out.startElement(xml::QName(Constants::VSC_URI, Constants::VSC_ACTION, Constants::VSC_PREFIX))
                .writeAttribute("rel", relation)
                .endElement();
        else
            out.writeLink(relation, Support::xmlEscape(selfHref + "/action/" + operation));
    }
}

void AtomVisitor::writeRelLinks(IWexaObject& object)
{
    if (!visitorConfig.getGenerateRelationshipLinks())
        return;
    const std::string self = getSelfHref(object);
    const std::vector<std::string>& relations = linkCache.associationClasses(object, opContext, tok);
    for (const std::string& relationName : relations) {
        const std::string linkUri = self + "/relationships/" + relationName;
        out.startLink(Support::xmlEscape(std::string(Constants::QUMO_SCHEMA_URI) + "relationship/" + relationName),
                      Support::xmlEscape(linkUri));
        if (hasExpand(relationName))
            writeExpansion(object, relationName, linkUri);
        out.endLink();
    }
}

// The related instances as a nested feed in an "inline" element: all of
// them, or the first page when expanded feeds are paged.
void AtomVisitor::writeExpansion(IWexaObject& object, const std::string& relationName,
                                 const std::string& linkUri)
{
    if (opContext == nullptr)
        return;
    const int pageSize = Support::expandedPageSize();
    const AtomVisitorSupport::Related related =
        pageSize == 0 ? Support::associators(object, relationName, *opContext, tok)
                      : Support::associatorsPage(object, relationName, *opContext, tok, pageSize);
    if (!related.hadResult)
        return;

    std::string nested;
    if (pageSize == 0 || !related.objects.empty()) {
        VisitorConfig config(visitorConfig.getOut(), visitorConfig);
        config.setAppendOutput(true);
        config.setStringStream(VisitorConfig::StringStreamPtr(new std::stringstream()));
        config.setPropertyList(VisitorConfig::PropertyListPtr(new WXNValSlist<WXNString>()));
        // Only a full page has a next page; any other nested feed must not
        // point at the enclosing enumeration.
        const bool fullPage = pageSize > 0 && static_cast<int>(related.objects.size()) == pageSize;
        config.setEnumerationContext(fullPage ? related.context : "");
        if (fullPage)
            config.setPerPage(pageSize);
        config.setUriWithoutQuery(linkUri);
        {
            AtomVisitor inner(config);
            for (const WXNSmrPtr<IWexaObject>& related_object : related.objects)
                inner.visit(*related_object);
        }
        nested = config.getStringStream()->str();
    }
    out.startElement(xml::QName(INLINE_URI, INLINE_LOCALNAME, INLINE_PREFIX)).writeString(nested).endElement();
}

// ---- classes ----------------------------------------------------------

void AtomVisitor::visit(IWexaClass& cls)
{
    VisitorUtils::formatClassQName(cls, currentObejctQName);
    escapeNamespace(*currentObejctQName);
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

    IPropertyDefIteratorRef defs = cls.getPropertyDefs(true);
    while (defs->hasNext()) {
        const qumo::IPropertyDef& def = defs->next();
        if (prCreate && def.findQualifier("Key", false) == nullptr)
            continue;
        const IWexaType& type = def.getType();
        const char* kind = type.isReference() ? "reference" : type.isObject() ? "embedded" : "generic";
        visit(def.getName(), type.getName(), kind);
    }
    out.endElement().endContent().endEntry();
}

void AtomVisitor::writeRelLinks(IWexaClass& cls)
{
    if (!visitorConfig.getGenerateRelationshipLinks())
        return;
    WXNSmrPtr<IWexaClass> base = cls.getBaseClass();
    if (!base.IsNull())
        out.writeLink(Constants::ATOM_TYPE_PARENT_URI, Support::xmlEscape(getSelfHref(*base)));
    VisitorUtils::ClassListPtr associations = VisitorUtils::getReferenceClasses(cls, opContext, tok);
    if (associations.IsNull())
        return;
    WXNValSlistIterator<WXNSmrPtr<IWexaClass> > it(*associations);
    while (++it) {
        if (it.key().IsNull())
            continue;
        std::string refClass;
        std::string role;
        if (Support::farEnd(cls, *it.key(), refClass, role))
            out.writeTypeRel(Support::xmlEscape(refClass), Support::xmlEscape(role),
                             Support::xmlEscape(Support::text(it.key()->getName())),
                             Support::xmlEscape(Support::text(it.key()->getNamespace())));
    }
}

// ---- method results ---------------------------------------------------

void AtomVisitor::visit(TavraExtrinsicResponse& response)
{
    WXNSmrPtr<IWexaInstanceName> name = response.getInstanceName();
    WXNSmrPtr<IWexaValue> returnValue = response.getReturnValue();
    TavraExtrinsicResponse::ParameterListPtr parameters = response.getOutputParameters();

    CWexaObject object(name->getNameSpacePath(), name->getClassname(), "", name->getKeyProperties());
    VisitorUtils::formatObjectQName(object, currentObejctQName);
    escapeNamespace(*currentObejctQName);
    const xml::QName objectName(*currentObejctQName);
    const xml::QName parametersName(objectName.getNamespaceUri(), "parameters", objectName.getPrefix());
    const std::string title =
        VisitorUtils::getLocalNamespace(object) + ":" + Support::text(object.getClassName());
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
    if (!parameters.IsNull()) {
        WXNValSlistIterator<WXNSmrPtr<IWexaActualParameter> > it(*parameters);
        while (++it) {
            if (!it.key().IsNull())
                visit(static_cast<const IWexaActualParameter&>(*it.key()));
        }
    }
    out.endElement();
    // A method without a return value has no "returnValue" element.
    if (!returnValue.IsNull()) {
        CWexaProperty property("returnValue", returnValue, false);
        visit(property, *returnValue);
    }
    out.endElement().endContent().endEntry();
}

void AtomVisitor::visit(ServiceDocumentWorkspace&) {}

}  // namespace visitors
}  // namespace tavra
