#include "com/vantor/pelk/tirsa/oopp/req/OoppXmlOps.h"

#include <charconv>
#include <map>
#include <mutex>
#include <system_error>

#include <xercesc/dom/DOMAttr.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>
#include <xercesc/dom/DOMNode.hpp>
#include <xercesc/framework/XMLFormatter.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xsd/cxx/tree/error-handler.hxx>
#include <xsd/cxx/xml/dom/serialization-source.hxx>
#include <xsd/cxx/xml/string.hxx>

#include "com/vantor/pelk/bexl/log/Header.h"
#include "com/vantor/pelk/bexl/log/Module.h"
#include "com/vantor/pelk/bexl/mt/MutexHolder.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/InstanceName.h"
#include "com/vantor/pelk/tirsa/api/Iterator.h"
#include "com/vantor/pelk/tirsa/api/MethodDef.h"
#include "com/vantor/pelk/tirsa/api/ParameterDef.h"
#include "com/vantor/pelk/tirsa/api/ParameterSet.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/api/meta/PropertyDef.h"
#include "com/vantor/pelk/tirsa/oopp/SoftwareException.h"
#include "com/vantor/pelk/tirsa/oopp/req/xml/DomParser.h"
#include "com/vantor/pelk/tirsa/oopp/req/xml/ReplyText.h"
#include "com/vantor/pelk/tirsa/serial/Element.h"

namespace com::vantor::pelk::tirsa::oopp::req {

namespace {

namespace v1 = xml::v1;
namespace xc = xercesc;
namespace bl = bexl::log;
typedef bexl::mt::MutexHolder<bexl::mt::CriticalSection> Holder;

const char* const EMBEDDED_INSTANCE = "EmbeddedInstance";
const char* const REQUIRED = "Required";

// The process-wide name-only definitions: the key is the name alone, and a
// definition lives as long as the library, so Properties made from it stay
// valid.
template <class D>
class MetaDefFactory {
public:
    const D& lookup(const std::string& name, api::Type::TypeE type)
    {
        Holder hold(locker.acquire());
        auto it = cache.find(name);
        if (it != cache.end())
            return *it->second;
        if (cache.size() >= OoppXmlOps::MAX_PROPERTY_DEFS) {
            if (!full_logged) {
                full_logged = true;
                bl::Module& module = ::com_vantor_pelk_bexl_log_module;
                if (module.isSeveritySatisfied(bl::Severity_ERROR)) {
                    bl::Header record(bl::Severity_ERROR, __FILE__, __LINE__);
                    record.os() << "too many distinct property names: " << cache.size()
                                << " definitions made, no more are";
                    module += record;
                }
            }
            throw SoftwareException("too many distinct property names");
        }
        std::unique_ptr<D> def(new D(name, type, nullptr, nullptr, nullptr, api::Value()));
        const D& made = *def;
        cache.emplace(name, std::move(def));
        return made;
    }

private:
    std::map<std::string, std::unique_ptr<D>> cache;
    bexl::mt::CriticalSection locker{true};
    bool full_logged = false;
};

MetaDefFactory<api::meta::PropertyDef> PROPERTY_DEFS;

const std::string& oopp_encoding()
{
    static const std::string encoding("UTF-8");
    return encoding;
}

const xml_schema::namespace_infomap& oopp_ns_infomap()
{
    static const xml_schema::namespace_infomap map = [] {
        xml_schema::namespace_infomap m;
        m[""].name = OOPP_XML_NAMESPACE;
        return m;
    }();
    return map;
}

// Chosen once: a later change of the log level does not change the layout.
unsigned long oopp_flags()
{
    static const unsigned long flags =
        bl::Module::DEFAULT_INSTANCE.isSeveritySatisfied(bl::Severity_TRACE)
            ? xml_schema::flags::dont_initialize
            : xml_schema::flags::dont_initialize | xml_schema::flags::no_xml_declaration |
                  xml_schema::flags::dont_pretty_print;
    return flags;
}

// Replies in the compact layout are written directly; the DOM writer gives
// requests and the layout of the trace.
bool writtenDirectly(const v1::oopp_type& root)
{
    return !root.req().present() && root.rsp().present() &&
           (oopp_flags() & xml_schema::flags::dont_pretty_print) != 0;
}

// Collects the writer's bytes. A CR goes out as a character reference, so
// that the reader's line-end handling cannot turn it into LF.
class StringTarget : public xc::XMLFormatTarget {
public:
    explicit StringTarget(std::string& o) : out(o) {}
    void writeChars(const XMLByte* const bytes, const XMLSize_t count, xc::XMLFormatter* const) override
    {
        const char* p = reinterpret_cast<const char*>(bytes);
        const char* end = p + count;
        while (p < end) {
            const char* cr = static_cast<const char*>(std::memchr(p, '\r', static_cast<size_t>(end - p)));
            if (cr == nullptr) {
                out.append(p, static_cast<size_t>(end - p));
                return;
            }
            out.append(p, static_cast<size_t>(cr - p));
            out.append("&#xD;");
            p = cr + 1;
        }
    }
    void flush() override {}

private:
    std::string& out;
};

std::string text(const XMLCh* s)
{
    return s ? xsd::cxx::xml::transcode<char>(s) : std::string();
}

// The first C0 control character XML 1.0 cannot carry, or 0.
XMLCh badControl(const XMLCh* s)
{
    for (; s && *s; ++s) {
        if (*s < 0x20 && *s != 0x09 && *s != 0x0a && *s != 0x0d)
            return *s;
    }
    return 0;
}

[[noreturn]] void refuseControl(XMLCh c, const std::string& where)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string code("U+00");
    code += hex[(c >> 4) & 0xf];
    code += hex[c & 0xf];
    throw SoftwareException("oopp-xml cannot carry control character " + code + " in " + where);
}

// Where a text lies, for the refusal: the property a val belongs to, or the
// element that holds it.
std::string textPlace(const xc::DOMElement& element)
{
    const std::string name = text(element.getLocalName());
    if (name == "val") {
        const xc::DOMNode* parent = element.getParentNode();
        if (parent && parent->getNodeType() == xc::DOMNode::ELEMENT_NODE) {
            static const XMLCh id[] = {xc::chLatin_i, xc::chLatin_d, xc::chNull};
            return "property " + text(static_cast<const xc::DOMElement*>(parent)->getAttribute(id));
        }
    }
    return "element " + name;
}

void checkControls(const xc::DOMElement& element)
{
    const xc::DOMNamedNodeMap* attrs = element.getAttributes();
    for (XMLSize_t i = 0; attrs && i < attrs->getLength(); ++i) {
        const xc::DOMNode* a = attrs->item(i);
        if (XMLCh c = badControl(a->getNodeValue()))
            refuseControl(c, "attribute " + text(a->getNodeName()) + " of element " +
                                 text(element.getLocalName()));
    }
    for (const xc::DOMNode* n = element.getFirstChild(); n; n = n->getNextSibling()) {
        switch (n->getNodeType()) {
        case xc::DOMNode::ELEMENT_NODE:
            checkControls(*static_cast<const xc::DOMElement*>(n));
            break;
        case xc::DOMNode::TEXT_NODE:
        case xc::DOMNode::CDATA_SECTION_NODE:
            if (XMLCh c = badControl(n->getNodeValue()))
                refuseControl(c, textPlace(element));
            break;
        default:
            break;
        }
    }
}

// The DOM takes its strings up to the first NUL, so a NUL is looked for in
// the tree itself, in every string the schema has.
void nul(const std::string& s, const std::string& where)
{
    if (s.find('\0') != std::string::npos)
        refuseControl(0, where);
}

void nulAttr(const std::string& s, const char* attr, const char* element)
{
    nul(s, std::string("attribute ") + attr + " of element " + element);
}

template <class O>
void nulOpt(const O& o, const char* attr, const char* element)
{
    if (o.present())
        nulAttr(o.get(), attr, element);
}

void nulProps(const OoppXmlOps::prop_sequence& props, const char* element)
{
    for (const v1::prop_type& p : props) {
        nulAttr(p.id(), "id", element);
        for (const std::string& v : p.val())
            nul(v, "property " + p.id());
    }
}

void nulIns(const v1::ins_type& i)
{
    nul(i, "element ins");
    nulOpt(i.cl(), "cl", "ins");
}

void nulCheck(const v1::oopp_type& root)
{
    nulOpt(root.ver(), "ver", "oopp");
    nulOpt(root.tirsaver(), "tirsaver", "oopp");
    if (root.req().present()) {
        const v1::req_type& r = root.req().get();
        nulOpt(r.tgt(), "tgt", "req");
        nulOpt(r.clr(), "clr", "req");
        if (r.ns().present())
            nul(r.ns().get(), "element ns");
        if (r.gc().present()) {
            nulAttr(r.gc()->id(), "id", "gc");
            nulOpt(r.gc()->ns(), "ns", "gc");
        }
        if (r.gcc().present()) {
            nulAttr(r.gcc()->id(), "id", "gcc");
            nulAttr(r.gcc()->ns(), "ns", "gcc");
        }
        if (r.gi().present()) {
            nulAttr(r.gi()->id(), "id", "gi");
            nulProps(r.gi()->cn(), "cn");
        }
        if (r.gis().present()) {
            nulAttr(r.gis()->id(), "id", "gis");
            nulProps(r.gis()->cn(), "cn");
        }
        if (r.gcs().present()) {
            nulAttr(r.gcs()->id(), "id", "gcs");
            nulProps(r.gcs()->cn(), "cn");
        }
        if (r.ga().present()) {
            const v1::ga_type& g = r.ga().get();
            const std::pair<const char*, const std::string*> attrs[] = {
                {"id", &g.id()},     {"assc", &g.assc()}, {"asns", &g.asns()}, {"rcls", &g.rcls()},
                {"rcns", &g.rcns()}, {"role", &g.role()}, {"rrole", &g.rrole()}};
            for (const auto& a : attrs)
                nulAttr(*a.second, a.first, "ga");
            nulProps(g.cn(), "cn");
        }
        if (r.gr().present()) {
            const v1::gr_type& g = r.gr().get();
            const std::pair<const char*, const std::string*> attrs[] = {
                {"id", &g.id()},       {"remcl", &g.remcl()}, {"remns", &g.remns()},
                {"rescl", &g.rescl()}, {"resns", &g.resns()}, {"role", &g.role()}};
            for (const auto& a : attrs)
                nulAttr(*a.second, a.first, "gr");
            nulProps(g.cn(), "cn");
        }
        if (r.ci().present()) {
            nulAttr(r.ci()->id(), "id", "ci");
            nulProps(r.ci()->prop(), "prop");
            nulProps(r.ci()->cn(), "cn");
        }
        if (r.di().present())
            nulAttr(r.di()->id(), "id", "di");
        if (r.im().present()) {
            nulAttr(r.im()->id(), "id", "im");
            nulAttr(r.im()->mid(), "mid", "im");
            nulProps(r.im()->prop(), "prop");
        }
        if (r.sp().present()) {
            nulAttr(r.sp()->id(), "id", "sp");
            OoppXmlOps::prop_sequence one;
            one.push_back(r.sp()->prop());
            nulProps(one, "prop");
        }
        if (r.sps().present()) {
            nulAttr(r.sps()->id(), "id", "sps");
            nulProps(r.sps()->prop(), "prop");
        }
        if (r.cci().present() && r.cci()->ins().present())
            nulIns(r.cci()->ins().get());
        if (r.dci().present())
            nulAttr(r.dci()->id(), "id", "dci");
        if (r.si().present()) {
            for (const v1::ins_type& i : r.si()->ins())
                nulIns(i);
        }
        if (r.rp().present()) {
            nulAttr(r.rp()->id(), "id", "rp");
            nulAttr(r.rp()->port(), "port", "rp");
        }
        if (r.trns().present()) {
            nulOpt(r.trns()->id(), "id", "trns");
            nulProps(r.trns()->prop(), "prop");
        }
    }
    if (root.rsp().present()) {
        const v1::rsp_type& r = root.rsp().get();
        for (const std::string& n : r.ns())
            nul(n, "element ns");
        for (const std::string& c : r.cls())
            nul(c, "element cls");
        for (const v1::ins_type& i : r.ins())
            nulIns(i);
        if (r.im_ret().present()) {
            nulProps(r.im_ret()->prop(), "prop");
            OoppXmlOps::prop_sequence one;
            one.push_back(r.im_ret()->ret());
            nulProps(one, "ret");
        }
        if (r.si_ret().present()) {
            for (const std::string& d : r.si_ret()->drop())
                nul(d, "element drop");
            nulOpt(r.si_ret()->why(), "why", "si_ret");
        }
        if (r.exp().present()) {
            nulAttr(r.exp()->detail(), "detail", "exp");
            for (const v1::ins_type& i : r.exp()->ins())
                nulIns(i);
        }
    }
}

api::Type::TypeE typeOf(const v1::prop_type& prop)
{
    return static_cast<api::Type::TypeE>(static_cast<uint8_t>(prop.ty()));
}

v1::prop_type::ty_type tyOf(const api::Value& value)
{
    return static_cast<v1::prop_type::ty_type>(static_cast<uint8_t>(value.getType().getType()));
}

// The shortest text that reads back to the same number.
template <class Real>
std::string shortestText(Real v)
{
    char buf[64];
    const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// The text read whole as a number of that type; false when it is not one
// in the form the writer gives, so that the object layer's reader decides.
template <class Real>
bool readShortest(const std::string& txt, Real& v)
{
    const char* end = txt.data() + txt.size();
    const std::from_chars_result r = std::from_chars(txt.data(), end, v);
    return r.ec == std::errc() && r.ptr == end;
}

// The text of an item that holds a value.
std::string to_string_scalar(const api::Value& item, bool embedded)
{
    // Both sides are ours: reals and date-times travel in forms that read
    // back to the very value, not the object layer's display forms.
    switch (item.getType().getBase()) {
    case api::Type::TYPE_REAL32:
        return shortestText(item.getReal32());
    case api::Type::TYPE_REAL64:
        return shortestText(item.getReal64());
    case api::Type::TYPE_DATETIME:
        return item.getDateTime().toExactString();
    case api::Type::TYPE_REFERENCE:
        break;
    default:
        return item.toString();
    }
    api::Value::InstanceRef instance = item.getReference();
    if (!instance)
        return std::string();
    if (!embedded)
        return api::InstanceName::encode(instance);
    serial::Element element(*instance, true);
    element.setFullRef(true);
    return element.marshal();
}

// How a reference received by name becomes an instance.
enum class ByName {
    FETCH,   // read from its provider through the session
    SPARSE,  // its keys only, filled through the session when first read
};

api::Value to_value_scalar(api::Type::TypeE type, const std::string& txt, const api::SessionRef& session,
                           bool embedded, ByName byName = ByName::FETCH)
{
    if (type == api::Type::TYPE_REAL32) {
        float v = 0;
        if (readShortest(txt, v))
            return api::Value(v, type);
    } else if (type == api::Type::TYPE_REAL64) {
        double v = 0;
        if (readShortest(txt, v))
            return api::Value(v, type);
    }
    if (type != api::Type::TYPE_REFERENCE)
        return api::Value(txt, type);
    if (!session)
        throw SoftwareException("cannot convert value to InstanceRef, session not provided: " + txt);
    if (embedded) {
        serial::Element element(txt);
        element.setFullRef(true);
        return api::Value(element.reconstitute(*session, true), api::Type::TYPE_REFERENCE);
    }
    if (txt.empty())
        return api::Value(api::Value::InstanceRef(), api::Type::TYPE_REFERENCE);
    if (byName == ByName::SPARSE) {
        api::PropertySet keys;
        const api::ClassDef& cls = api::InstanceName::decode(keys, txt, session);
        return api::Value(cls.newInstance(session, keys, api::PropertySet::EMPTY), api::Type::TYPE_REFERENCE);
    }
    return api::Value(session->getInstance(txt, api::PropertySet::EMPTY), api::Type::TYPE_REFERENCE);
}

template <class Def>
v1::prop_type writeValue(const std::string& name, const api::Value& value, const Def& def)
{
    v1::prop_type prop(name, tyOf(value));
    if (value.isNull())
        return prop;
    const bool embedded = def.hasQualifier(EMBEDDED_INSTANCE);
    if (!value.isArray()) {
        prop.val().push_back(to_string_scalar(value, embedded));
        return prop;
    }
    // A NULL element keeps its place: an empty text would read back as a
    // value (an empty string, a zero), and leaving it out would move every
    // element after it.
    for (const api::Value& item : value.getArray()) {
        if (item.isNull()) {
            v1::val_type nil;
            nil.nil(true);
            prop.val().push_back(nil);
        } else {
            prop.val().push_back(to_string_scalar(item, embedded));
        }
    }
    return prop;
}

// One item of a prop: a nil val is the NULL of the type, and holds no text.
api::Value readItem(const v1::prop_type& prop, const v1::val_type& item, api::Type::TypeE type,
                    const api::SessionRef& session, bool embedded, ByName byName)
{
    if (!item.nil())
        return to_value_scalar(type, item, session, embedded, byName);
    if (!item.empty())
        throw SoftwareException("oopp-xml: a NULL item of property " + prop.id() + " holds text");
    return api::Value(type);
}

// The value of a prop with at least one val.
api::Value readItems(const v1::prop_type& prop, api::Type::TypeE type, const api::SessionRef& session,
                     bool embedded, ByName byName = ByName::FETCH)
{
    if (!api::Type::isArray(type))
        return readItem(prop, prop.val().front(), type, session, embedded, byName);
    api::Value result(type);
    api::Value::ValueArray& items = result.getArray();
    items.reserve(prop.val().size());
    const api::Type::TypeE base = api::Type::baseType(type);
    for (const v1::val_type& item : prop.val())
        items.push_back(readItem(prop, item, base, session, embedded, byName));
    return result;
}

template <class Def>
api::Value readAgainst(const v1::prop_type& prop, const Def& def, const api::SessionRef& session,
                       ByName byName = ByName::FETCH)
{
    const api::Type::TypeE type = typeOf(prop);
    if (prop.val().empty()) {
        api::Value value(type);
        if (api::Type::isArray(type) && def.hasQualifier(REQUIRED))
            value.getArray();
        return value;
    }
    return readItems(prop, type, session, def.hasQualifier(EMBEDDED_INSTANCE), byName);
}

}  // namespace

OoppXmlOps::OoppXmlOps() : locker(true) {}

OoppXmlOps::~OoppXmlOps() = default;

void OoppXmlOps::initialize()
{
    xc::XMLPlatformUtils::Initialize();
}

void OoppXmlOps::terminate()
{
    xc::XMLPlatformUtils::Terminate();
}

void OoppXmlOps::serialize(const v1::oopp_type& root, std::string& out) const
{
    std::string written;
    {
        Holder hold(locker.acquire());
        nulCheck(root);
        if (writtenDirectly(root)) {
            xml::writeReply(root, written);
            out.swap(written);
            return;
        }
        xml_schema::dom::unique_ptr<xc::DOMDocument> doc;
        try {
            doc = v1::oopp(root, oopp_ns_infomap(), oopp_flags());
        } catch (const xsd::cxx::xml::invalid_utf8_string&) {
            throw SoftwareException("oopp-xml cannot carry text that is not valid UTF-8");
        }
        checkControls(*doc->getDocumentElement());
        StringTarget target(written);
        xsd::cxx::tree::error_handler<char> handler;
        if (!xsd::cxx::xml::dom::serialize(target, *doc, oopp_encoding(), handler, oopp_flags()))
            handler.throw_if_failed<xsd::cxx::tree::serialization<char>>();
    }
    out.swap(written);
}

bool OoppXmlOps::repliesWrittenDirectly()
{
    return (oopp_flags() & xml_schema::flags::dont_pretty_print) != 0;
}

void OoppXmlOps::deserialize(const std::string& txt, std::unique_ptr<v1::oopp_type>& root) const
{
    Holder hold(locker.acquire());
    if (xml::readReply(txt, root))
        return;
    try {
        root = v1::oopp(xml::parseDocument(txt.data(), txt.size()),
                        xml_schema::flags::dont_initialize | xml_schema::flags::dont_validate |
                            xml_schema::flags::own_dom);
    } catch (const std::exception& e) {
        throw SoftwareException(std::string("internal error: oopp-xml de-serialization failed unexpectedly: ") +
                                e.what());
    } catch (...) {
        throw SoftwareException(
            "internal error: oopp-xml de-serialization failed unexpectedly with unknown exception: ");
    }
}

v1::prop_type OoppXmlOps::convertProperty(const api::Property& property) const
{
    return writeValue(property.getName(), property.getValue(), property.getDefinition());
}

v1::prop_type OoppXmlOps::convertProperty(const std::string& name, const api::Value& value) const
{
    const api::meta::PropertyDef& def = PROPERTY_DEFS.lookup(name, value.getType().getType());
    return convertProperty(api::Property(def, value));
}

void OoppXmlOps::convertProperties(const api::PropertySet& properties, prop_sequence& out) const
{
    CI_AutoPtr_U<api::ConstPropertyIterator> it = properties.getAll();
    while (it->hasNext())
        out.push_back(convertProperty(it->next()));
}

v1::prop_type OoppXmlOps::convertParam(const api::Parameter& parameter) const
{
    return writeValue(parameter.getName(), parameter.getValue(), parameter.getDefinition());
}

void OoppXmlOps::convertParams(const api::ParameterSet& parameters, prop_sequence& out) const
{
    CI_AutoPtr_U<api::ConstParameterIterator> it = parameters.getAll();
    while (it->hasNext())
        out.push_back(convertParam(it->next()));
}

v1::exp_type OoppXmlOps::convertException(const api::Exception& e) const
{
    return v1::exp_type(static_cast<int>(e.reason()), static_cast<int>(e.classification()),
                        static_cast<int>(e.family()), static_cast<int>(e.flags()),
                        static_cast<int>(e.location()), e.detail());
}

api::Property OoppXmlOps::convertProperty(const v1::prop_type& prop, const api::SessionRef& session) const
{
    const api::Type::TypeE type = typeOf(prop);
    const api::meta::PropertyDef& def = PROPERTY_DEFS.lookup(prop.id(), type);
    if (prop.val().empty())
        return api::Property(def, api::Value(type));
    return api::Property(def, readItems(prop, type, session, false));
}

api::Property OoppXmlOps::convertProperty(const v1::prop_type& prop, const api::ClassDef& cls,
                                          const api::SessionRef& session) const
{
    if (!cls.hasProperty(prop.id(), false))
        throw SoftwareException("no meta data found for property: " + prop.id());
    const api::PropertyDef& def = cls.getProperty(prop.id(), false);
    return api::Property(def, readAgainst(prop, def, session));
}

void OoppXmlOps::convertProperties(const prop_sequence& props, api::PropertySet& out,
                                   const api::SessionRef& session) const
{
    for (const v1::prop_type& prop : props)
        out.add(convertProperty(prop, session));
}

void OoppXmlOps::convertProperties(const prop_sequence& props, api::PropertySet& out,
                                   const api::ClassDef& cls, const api::SessionRef& session) const
{
    for (const v1::prop_type& prop : props)
        out.add(convertProperty(prop, cls, session));
}

api::Parameter OoppXmlOps::convertParam(const v1::prop_type& prop, const api::MethodDef& method,
                                        const api::SessionRef& session) const
{
    if (!method.hasParameter(prop.id()))
        throw SoftwareException("no meta data found for parameter: " + prop.id());
    const api::ParameterDef& def = method.getParameter(prop.id());
    return api::Parameter(def, readAgainst(prop, def, session));
}

void OoppXmlOps::convertParams(const prop_sequence& props, api::ParameterSet& out,
                               const api::MethodDef& method, const api::SessionRef& session) const
{
    for (const v1::prop_type& prop : props)
        out.add(convertParam(prop, method, session));
}

void OoppXmlOps::convertOutputParams(const prop_sequence& props, api::ParameterSet& out,
                                     const api::MethodDef& method, const api::SessionRef& session) const
{
    for (const v1::prop_type& prop : props) {
        if (!method.hasParameter(prop.id()))
            throw SoftwareException("no meta data found for parameter: " + prop.id());
        const api::ParameterDef& def = method.getParameter(prop.id());
        out.add(api::Parameter(def, readAgainst(prop, def, session, ByName::SPARSE)));
    }
}

api::Exception OoppXmlOps::convertException(const v1::exp_type& e) const
{
    return api::Exception(static_cast<uint32_t>(e.reason()), static_cast<api::ErrorClass>(e.classification()),
                          static_cast<api::ErrorFamily>(e.family()),
                          static_cast<api::ErrorFlags>(static_cast<uint32_t>(e.flags()) & 0xffffu),
                          static_cast<uint32_t>(e.location()), e.detail());
}

}  // namespace com::vantor::pelk::tirsa::oopp::req
