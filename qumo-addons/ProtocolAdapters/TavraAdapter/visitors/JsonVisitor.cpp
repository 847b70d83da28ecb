#include "JsonVisitor.h"

#include <exception>

#include "AdapterUtils.h"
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
typedef writer::JsonStreamWriter Writer;
using atom::Constants;


// Namespace URIs and member names are built from CIM namespace, class and
// property names.
void escapeName(xml::QName& name)
{
    name.setNamespaceUri(Support::jsonEscape(name.getNamespaceUri()));
    name.setLocalName(Support::jsonEscape(name.getLocalName()));
}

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

JsonVisitor::JsonVisitor(VisitorConfig& config)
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
    std::string self = Support::jsonEscape(getSelfHref());
    appendSelfParameters(self);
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

JsonVisitor::~JsonVisitor()
{
    // A destructor must not throw; a failure here can only be logged.
    try {
        out.endEntries().endFeed();
        if (!visitorConfig.getAppendOutput())
            VisitorUtils::flushContents(ss.str(), "application/json",
                                        tavraCimRequest.getTavraHttpRequest().getHttpInputData());
    } catch (const WexaBaseException& e) {
        AdapterUtils::log("JsonVisitor", "Sending the document failed: " + e.getMessage(),
                          WexaTraceLog::WEXA_ERROR);
    } catch (const std::exception& e) {
        AdapterUtils::log("JsonVisitor", WXNString("Sending the document failed: ") + e.what(),
                          WexaTraceLog::WEXA_ERROR);
    }
}

void JsonVisitor::setPropertyList(const WXNSmrPtr<WXNValSlist<WXNString> >& list)
{
    visitorConfig.setPropertyList(list);
}

WXNSmrPtr<WXNValSlist<WXNString> > JsonVisitor::getPropertyList() const
{
    return visitorConfig.getPropertyList();
}

bool JsonVisitor::hasExpand(const std::string& relationName) const
{
    return !visitorConfig.getAppendOutput() &&
           tavraCimRequest.getTavraHttpRequest().hasExpand(relationName);
}

// ---- links ------------------------------------------------------------

std::string JsonVisitor::getSelfHref() const
{
    return Support::documentHref(visitorConfig.getUriWithoutQuery(), ipString, tavraCimRequest);
}

std::string JsonVisitor::getSelfHref(IWexaObject& object) const
{
    return Support::objectHref(object, ipString, tavraCimRequest);
}

std::string JsonVisitor::getSelfHref(IWexaClass& cls) const
{
    return Support::classHref(cls, ipString, tavraCimRequest);
}

std::string JsonVisitor::getSepChar(const std::string& uri)
{
    return uri.find('?') == std::string::npos ? "?" : "&";
}

void JsonVisitor::appendSelfParameters(std::string& uri) const
{
    const TavraHttpRequest& request = tavraCimRequest.getTavraHttpRequest();
    int perPage = request.getPerPage();
    if (perPage == 0)
        perPage = visitorConfig.getPerPage();
    if (perPage > 0 && uri.find(TavraHttpRequest::PARAM_PER_PAGE) == std::string::npos)
        uri += getSepChar(uri) + TavraHttpRequest::PARAM_PER_PAGE + "=" + std::to_string(perPage);
    const std::string fields = request.getFieldsString();
    if (!fields.empty())
        uri += getSepChar(uri) + Support::jsonEscape(fields);
}

void JsonVisitor::appendPaginationParams(const std::string& context, std::string& uri)
{
    if (context.empty() || uri.find(CimOverTavraHttpRequest::ENUM_CTX) != std::string::npos)
        return;
    uri += getSepChar(uri) + CimOverTavraHttpRequest::ENUM_CTX + "=" + Support::jsonEscape(context);
    out.writeLinkNext(uri);
}

std::string JsonVisitor::generateInternalPrefix() { return "e" + std::to_string(prefixCounter++); }

// ---- instances --------------------------------------------------------

Writer& JsonVisitor::writeStartEntry(IWexaObject& object)
{
    const WXNString etag = ETagMatcher(tavraCimRequest, "").calculateETag(object);
    out.startEntry();
    // No digest (FIPS mode): no tag at all.
    if (!etag.isNull())
        out.writeObjProperty(*etagQName, Support::jsonEscape(Support::text(etag)), Writer::stringVal);
    return out;
}

void JsonVisitor::visit(IWexaObject& object)
{
    VisitorUtils::formatObjectQName(object, currentObejctQName);
    escapeName(*currentObejctQName);
    const xml::QName objectName(*currentObejctQName);
    const std::string selfHref = getSelfHref(object);
    std::string encodedHref = selfHref;
    VisitorUtils::encodevalue(encodedHref);

    writeStartEntry(object)
        .writeUpdated(VisitorUtils::now())
        .startLinks()
        .writeLink("self", Support::jsonEscape(encodedHref))
        .endLinks()
        .startContent()
        .writeAtTypeValue(objectName)
        .writeNamespace(objectName)
        .startLinks();
    writeEditLink(object, selfHref);
    writeActionLinks(object, selfHref);
    writeRelLinks(object);
    out.endLinks();

    const WXNSmrPtr<WXNValSlist<WXNString> > propertyList = getPropertyList();
    const size_t count = object.getNumberOfProperties(true);
    for (size_t i = 0; i < count; ++i) {
        WXNSmrPtr<IWexaProperty> property = object.getPropertyAt(i, true);
        if (!property.IsNull() && VisitorUtils::canStreamProperty(property, propertyList))
            visit(*property);
    }
    out.endContent().endEntry();
}

void JsonVisitor::visit(IWexaActualParameter const& parameter)
{
    WXNSmrPtr<IWexaValue> value = parameter.getValue();
    if (value.IsNull())
        return;
    CWexaProperty property(parameter.getName(), value, false);
    visit(property);
}

void JsonVisitor::visit(IWexaProperty& property)
{
    // A property without a value (a NULL property) writes nothing, as in
    // CIM-XML, instead of failing the whole document.
    WXNSmrPtr<IWexaValue> value = property.getValue();
    if (!value.IsNull())
        visit(property, *value);
}

void JsonVisitor::visit(IWexaProperty& property, IWexaValue& value) { visit(property, value, false); }

void JsonVisitor::visit(IWexaProperty& property, IWexaValue& value, bool isArrayMember)
{
    xml::QName memberName(*currentObejctQName);
    memberName.setLocalName(Support::jsonEscape(Support::text(property.getName())));
    WXNSmrPtr<IWexaType> type = value.getType();
    if (type.IsNull())
        return;
    if (type->isArray()) {
        if (isArrayMember)
            out.startArray();
        else
            out.startArray(memberName);
        WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > > elements = value.getArray();
        if (!elements.IsNull()) {
            WXNValSlistIterator<WXNSmrPtr<IWexaValue> > it(*elements);
            while (++it) {
                if (!it.key().IsNull())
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
    } else if (type->isAtomic()) {
        const std::string text = Support::atomicText(value);
        Writer::JsonValType jsonType = mapWexaToJsonType(value);
        // NaN and the infinities have no JSON number form.
        if (jsonType == Writer::doubleVal && !isJsonNumber(text))
            jsonType = Writer::stringVal;
        const std::string encoded = jsonEncode(text.c_str());
        if (isArrayMember)
            out.writeArrayProperty(encoded, jsonType);
        else
            out.writeObjProperty(memberName, encoded, jsonType);
    }
}

// A reference (its keys) or an embedded object (all its properties) as an
// object with "@type" and a prefix of its own.
void JsonVisitor::writeNestedValue(const xml::QName& memberName, bool isArrayMember,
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
    escapeName(*currentObejctQName);
    if (isArrayMember) {
        out.startObject();
    } else {
        xml::QName outer(memberName);
        outer.setNamespaceUri("");
        out.startObject(outer);
    }
    out.writeAtTypeValue(*currentObejctQName).writeNamespace(*currentObejctQName);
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
    out.endObject();
    currentObejctQName = saved;
}

Writer::JsonValType JsonVisitor::mapWexaToJsonType(const IWexaValue& value) const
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
    return value.toString().isNull() ? Writer::nullVal : Writer::stringVal;
}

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

void JsonVisitor::writeEditLink(IWexaObject& object, const std::string& selfHref)
{
    if (linkCache.capabilities(VisitorUtils::getLocalNamespace(object), Support::text(object.getClassName()))
            .editable)
        out.writeLink("edit", Support::jsonEscape(selfHref));
}

void JsonVisitor::writeEditLink(IWexaClass& cls)
{
    if (linkCache.capabilities(Support::text(cls.getNamespace()), Support::text(cls.getName())).editable)
        out.writeAction("edit");
}

void JsonVisitor::writeActionLinks(IWexaObject& object, const std::string& selfHref)
{
    WriteActionLinks(VisitorUtils::getLocalNamespace(object), Support::text(object.getClassName()), selfHref);
}

void JsonVisitor::writeActionLinks(IWexaClass& cls)
{
    WriteActionLinks(Support::text(cls.getNamespace()), Support::text(cls.getName()), "");
}

void JsonVisitor::WriteActionLinks(const std::string& nameSpace, const std::string& className,
                                   const std::string& selfHref)
{
    const std::vector<std::string>& operations = linkCache.capabilities(nameSpace, className).operations;
    for (const std::string& operation : operations) {
        const std::string relation = Support::jsonEscape(std::string(Constants::QUMO_SCHEMA_URI) + nameSpace +
                                                         "/" + className + "/action/" + operation);
        if (selfHref.empty())
            out.writeAction(relation);
        else
            out.writeLink(relation, Support::jsonEscape(selfHref + "/action/" + operation));
    }
}

void JsonVisitor::writeRelLinks(IWexaObject& object)
{
    if (!visitorConfig.getGenerateRelationshipLinks())
        return;
    const std::string self = getSelfHref(object);
    const std::vector<std::string>& relations = linkCache.associationClasses(object, opContext, tok);
    for (const std::string& relationName : relations) {
        const std::string linkUri = self + "/relationships/" + relationName;
        out.writeLinkStart(
            Support::jsonEscape(std::string(Constants::QUMO_SCHEMA_URI) + "relationship/" + relationName),
            Support::jsonEscape(linkUri));
        if (hasExpand(relationName))
            writeExpansion(object, relationName, linkUri);
        out.writeLinkEnd();
    }
}

// The related instances as a nested feed in the member "inline": all of
// them, or the first page when expanded feeds are paged.
void JsonVisitor::writeExpansion(IWexaObject& object, const std::string& relationName,
                                 const std::string& linkUri)
{
    if (opContext == nullptr)
        return;
    const int pageSize = Support::expandedPageSize();
    const AtomVisitorSupport::Related related =
        pageSize == 0 ? Support::associators(object, relationName, *opContext, tok)
                      : Support::associatorsPage(object, relationName, *opContext, tok, pageSize);
    if (!related.hadResult || (pageSize > 0 && related.objects.empty()))
        return;

    VisitorConfig config(visitorConfig.getOut(), visitorConfig);
    config.setAppendOutput(true);
    config.setStringStream(VisitorConfig::StringStreamPtr(new std::stringstream()));
    config.setPropertyList(VisitorConfig::PropertyListPtr(new WXNValSlist<WXNString>()));
    // Only a full page has a next page; any other nested feed must not point
    // at the enclosing enumeration.
    const bool fullPage = pageSize > 0 && static_cast<int>(related.objects.size()) == pageSize;
    config.setEnumerationContext(fullPage ? related.context : "");
    if (fullPage)
        config.setPerPage(pageSize);
    config.setUriWithoutQuery(linkUri);
    {
        JsonVisitor inner(config);
        for (const WXNSmrPtr<IWexaObject>& relatedObject : related.objects)
            inner.visit(*relatedObject);
    }
    out.writeExpandProperty(INLINE_LOCALNAME, config.getStringStream()->str());
}

// ---- classes ----------------------------------------------------------

void JsonVisitor::visit(IWexaClass& cls)
{
    VisitorUtils::formatClassQName(cls, currentObejctQName);
    escapeName(*currentObejctQName);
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

    IPropertyDefIteratorRef defs = cls.getPropertyDefs(true);
    while (defs->hasNext()) {
        const qumo::IPropertyDef& def = defs->next();
        if (prCreate && def.findQualifier("Key", false) == nullptr)
            continue;
        const IWexaType& type = def.getType();
        const char* kind = type.isReference() ? "reference" : type.isObject() ? "embedded" : "generic";
        visit(def.getName(), type.getName(), kind);
    }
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
            out.writeTypeRel(Support::jsonEscape(refClass), Support::jsonEscape(role),
                             Support::jsonEscape(Support::text(it.key()->getName())),
                             Support::jsonEscape(Support::text(it.key()->getNamespace())));
    }
}

// ---- method results ---------------------------------------------------

void JsonVisitor::visit(TavraExtrinsicResponse& response)
{
    WXNSmrPtr<IWexaInstanceName> name = response.getInstanceName();
    WXNSmrPtr<IWexaValue> returnValue = response.getReturnValue();
    TavraExtrinsicResponse::ParameterListPtr parameters = response.getOutputParameters();

    CWexaObject object(name->getNameSpacePath(), name->getClassname(), "", name->getKeyProperties());
    VisitorUtils::formatObjectQName(object, currentObejctQName);
    escapeName(*currentObejctQName);
    const xml::QName objectName(*currentObejctQName);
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
    if (!parameters.IsNull()) {
        WXNValSlistIterator<WXNSmrPtr<IWexaActualParameter> > it(*parameters);
        while (++it) {
            if (!it.key().IsNull())
                visit(static_cast<const IWexaActualParameter&>(*it.key()));
        }
    }
    out.endObject();
    // A method without a return value has no "returnValue" member.
    if (!returnValue.IsNull()) {
        CWexaProperty property("returnValue", returnValue, false);
        visit(property, *returnValue);
    }
    out.endContent().endEntry();
}

void JsonVisitor::visit(ServiceDocumentWorkspace&) {}

}  // namespace visitors
}  // namespace tavra
