#include "com/vantor/pelk/tirsa/oopp/meta/src/QumoPrgFileParser.h"

#include <xercesc/util/PlatformUtils.hpp>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <utility>

#include "com/vantor/pelk/bexl/log/Header.h"
#include "com/vantor/pelk/bexl/log/Module.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/Iterator.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "com/vantor/pelk/tirsa/oopp/meta/PropertyDef.h"
#include "com/vantor/pelk/tirsa/oopp/meta/src/ClassDef.h"
#include "com/vantor/pelk/tirsa/oopp/meta/src/Internal.h"
#include "com/vantor/pelk/tirsa/oopp/meta/xml/qumoprg/QumoPrg.hxx"
#include "com/vantor/pelk/tirsa/oopp/req/xml/DomParser.h"

namespace com::vantor::pelk::tirsa::oopp::meta {

const char* const QumoPrgFileParser::CLASS_NAME = "QumoPrgFileParser";

namespace {

namespace prg = xml::qumo_prg::v1;
using api::Type;
using bexl::sys::StackTrack;

const char* const REF_PREFIX = "REF ";
const char* const EMBEDDED_PREFIX = "EMBEDDED ";
const char* const EMBEDDED_NOCLASS = "Instance";
const char* const ARRAY_SUFFIX = "[]";

// Every failure of the parser has these fields; only the detail differs.
api::Exception failure(const std::string& detail)
{
    return api::Exception(0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_INVALID_PARAMETER,
                          api::ERROR_FLAG_LOGICAL, 0, detail);
}

// The reading functions over text keep the XML runtime up for their call.
class XmlRuntime {
public:
    XmlRuntime() { xercesc::XMLPlatformUtils::Initialize(); }
    ~XmlRuntime() { xercesc::XMLPlatformUtils::Terminate(); }
    XmlRuntime(const XmlRuntime&) = delete;
    XmlRuntime& operator=(const XmlRuntime&) = delete;
};

struct TypeInfo {
    Type::TypeE type = Type::TYPE_UNKNOWN;
    std::string classname;
};

// What the qualifier names of one class, property, method or parameter
// announce. The value of a qualifier plays no part, only its name.
struct QualifierFlags {
    bool is_leaf = false;
    bool is_key = false;
    bool is_assoc = false;
    bool is_ind = false;
    bool create = false;
    bool collect_async = false;
    bool is_ref = false;
    std::string ref_type;

    void set(const std::string& name);
    void set_ref_type(const std::string& type) { ref_type = type; }
};

const struct {
    const char* name;
    bool QualifierFlags::*flag;
} QUALIFIER_FLAGS[] = {
    {"VANTOR_TIRSA_IsLeaf", &QualifierFlags::is_leaf},
    {"VANTOR_IsLeaf", &QualifierFlags::is_leaf},
    {"Key", &QualifierFlags::is_key},
    {"Association", &QualifierFlags::is_assoc},
    {"Indication", &QualifierFlags::is_ind},
    {"VANTOR_TIRSA_Create", &QualifierFlags::create},
    {"VANTOR_Create", &QualifierFlags::create},
    {"VANTOR_TIRSA_CollectAsync", &QualifierFlags::collect_async},
    {"VANTOR_CollectAsync", &QualifierFlags::collect_async},
    {"Reference", &QualifierFlags::is_ref},
    {"VANTOR_ObjectRef", &QualifierFlags::is_ref},
};

void QualifierFlags::set(const std::string& name)
{
    for (const auto& entry : QUALIFIER_FLAGS) {
        if (name == entry.name) {
            this->*entry.flag = true;
            return;
        }
    }
}

// Where a property's qualifiers are inherited from: the base of its class
// and its name. Empty for classes, methods and parameters.
struct MakeQualifiersContext {
    const api::ClassDef* super_cd = nullptr;
    std::string prop;
};

// The type names of property, parameter and method types: the object
// layer's own names in lower case, exactly as written.
struct ComplexTypeConverter {
    std::map<std::string, Type::TypeE> map;

    ComplexTypeConverter()
    {
        for (Type::TypeE type :
             {Type::TYPE_BOOLEAN, Type::TYPE_CHAR16, Type::TYPE_DATETIME, Type::TYPE_REAL32,
              Type::TYPE_REAL64, Type::TYPE_SINT16, Type::TYPE_SINT32, Type::TYPE_SINT64,
              Type::TYPE_SINT8, Type::TYPE_STRING, Type::TYPE_UINT16, Type::TYPE_UINT32,
              Type::TYPE_UINT64, Type::TYPE_UINT8}) {
            std::string name = Type::typeName(type);
            std::transform(name.begin(), name.end(), name.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            map.emplace(name, type);
        }
    }

    Type::TypeE convert(const std::string& name) const
    {
        auto it = map.find(name);
        return it != map.end() ? it->second : Type::TYPE_UNKNOWN;
    }

    static const ComplexTypeConverter& instance()
    {
        static const ComplexTypeConverter converter;
        return converter;
    }
};

// Indexed by SimpleType::Value, in the schema's order of literals.
const Type::TypeE SIMPLE_TYPES[] = {
    Type::TYPE_SINT8,  Type::TYPE_UINT8,  Type::TYPE_SINT16, Type::TYPE_UINT16, Type::TYPE_SINT32,
    Type::TYPE_UINT32, Type::TYPE_SINT64, Type::TYPE_UINT64, Type::TYPE_REAL32, Type::TYPE_REAL64,
    Type::TYPE_CHAR16, Type::TYPE_STRING, Type::TYPE_BOOLEAN, Type::TYPE_DATETIME,
};

Type::TypeE convertSimpleType(const prg::SimpleType& type)
{
    return SIMPLE_TYPES[static_cast<prg::SimpleType::Value>(type)];
}

bool startsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

TypeInfo convertComplexType(const std::string& text, const QualifierFlags& flags)
{
    const bool array = text.size() >= 2 && text.compare(text.size() - 2, 2, ARRAY_SUFFIX) == 0;
    const std::string base = array ? text.substr(0, text.size() - 2) : text;
    TypeInfo info;
    if (flags.is_ref) {
        info.type = Type::TYPE_REFERENCE;
        info.classname = flags.ref_type;
    } else if (startsWith(base, REF_PREFIX)) {
        info.type = Type::TYPE_REFERENCE;
        info.classname = base.substr(std::char_traits<char>::length(REF_PREFIX));
    } else if (startsWith(base, EMBEDDED_PREFIX)) {
        // An embedded object travels as a reference.
        info.type = Type::TYPE_REFERENCE;
        info.classname = base.substr(std::char_traits<char>::length(EMBEDDED_PREFIX));
        if (info.classname == EMBEDDED_NOCLASS)
            info.classname.clear();
    } else {
        info.type = ComplexTypeConverter::instance().convert(base);
        if (info.type == Type::TYPE_UNKNOWN)
            throw failure("unrecognized complex type: " + text);
    }
    if (array)
        info.type = Type::arrayType(info.type);
    return info;
}

typedef xsd::cxx::tree::sequence<prg::QualifierType> QualifierSequence;

// The definitions of one parse call. A class sees only the qualifier
// definitions of its own document and the classes before it.
class Builder {
public:
    explicit Builder(const std::string& ns_name)
        : ns(ns_name), store(std::make_shared<ClassDef::QualifierDefs>())
    {
    }

    void addQualifierDef(const prg::QualifierDefType& def);
    // The root definition it derives from goes to roots first, for a root
    // class.
    std::unique_ptr<ClassDef> makeClassDef(const prg::ClassType& cls,
                                           std::vector<const api::ClassDef*>& roots);

private:
    const api::ClassDef& knownClass(const std::string& name) const;
    const api::meta::QualifierDef& knownQualifierDef(const std::string& name) const;
    const api::meta::Qualifier* makeQualifiers(const QualifierSequence& quals,
                                               QualifierFlags& flags,
                                               const MakeQualifiersContext& context,
                                               ClassDef::Members& members) const;
    const api::meta::PropertyDef* makePropertyDefs(const prg::ClassType::PropertySequence& props,
                                                   const api::ClassDef* super_cd,
                                                   ClassDef::Members& members) const;
    const api::meta::ParameterDef* makeParameterDefs(
        const prg::MethodType::ParameterSequence& params, ClassDef::Members& members) const;
    const api::meta::MethodDef* makeMethodDefs(const prg::ClassType::MethodSequence& methods,
                                               ClassDef::Members& members) const;
    // An exact REFERENCE with a class name names a class defined before.
    const api::ClassDef* referenceClass(const TypeInfo& type) const
    {
        if (type.type != Type::TYPE_REFERENCE || type.classname.empty())
            return nullptr;
        return &knownClass(type.classname);
    }

    const std::string ns;
    const std::shared_ptr<ClassDef::QualifierDefs> store;
    std::map<std::string, const api::meta::QualifierDef*> qualifierDefs;
    std::map<std::string, const api::ClassDef*> classes;
};

void Builder::addQualifierDef(const prg::QualifierDefType& def)
{
    const Type::TypeE type = convertSimpleType(def.getType());
    uint32_t flags = 0;
    api::Value value;
    if (def.getIsArray()) {
        flags |= api::meta::QualifierDef::TYPE_IS_ARRAY;
        if (def.getDefaultValues().present()) {
            flags |= api::meta::QualifierDef::VALUE_DEFAULT;
            value = api::Value(Type::arrayType(type));
            for (const std::string& text : def.getDefaultValues().get().getDefaultValue())
                value.getArray().push_back(api::Value(text, type));
        }
    } else if (def.getDefaultValue().present()) {
        flags |= api::meta::QualifierDef::VALUE_DEFAULT;
        value = api::Value(def.getDefaultValue().get(), type);
    }
    if (def.getFlavor().present()) {
        for (const prg::FlavorValueType& flavor : def.getFlavor().get().getFlavorValue()) {
            switch (static_cast<prg::FlavorValueType::Value>(flavor)) {
            case prg::FlavorValueType::Restricted:
                flags |= api::meta::QualifierDef::FLAVOR_RESTRICTED;
                break;
            // The lower-case spelling is an old one for the same flavour.
            case prg::FlavorValueType::DisableOverride:
            case prg::FlavorValueType::Disableoverride:
                flags |= api::meta::QualifierDef::FLAVOR_DISABLE_OVERRIDE;
                break;
            default:
                break;
            }
        }
    }
    const bool given = value.isAssigned();
    store->push_back(std::make_unique<api::meta::QualifierDef>(
        def.getName(), type, flags, given ? &value : nullptr, given ? 1u : 0u));
    // A later definition of the same name wins; the earlier stays with the
    // store.
    qualifierDefs[def.getName()] = store->back().get();
}

const api::ClassDef& Builder::knownClass(const std::string& name) const
{
    auto it = classes.find(name);
    if (it == classes.end())
        throw failure("unrecognized class def in prg: " + name);
    return *it->second;
}

const api::meta::QualifierDef& Builder::knownQualifierDef(const std::string& name) const
{
    auto it = qualifierDefs.find(name);
    if (it == qualifierDefs.end())
        throw failure("unrecognized qualifier in prg: " + name);
    return *it->second;
}

template <class T>
const T* keep(std::vector<std::unique_ptr<const T>>& owner, std::unique_ptr<const T> made)
{
    owner.push_back(std::move(made));
    return owner.back().get();
}

const api::meta::Qualifier* Builder::makeQualifiers(const QualifierSequence& quals,
                                                    QualifierFlags& flags,
                                                    const MakeQualifiersContext& context,
                                                    ClassDef::Members& members) const
{
    std::set<std::string> quals_handled;
    bool ref_qual_handled = false;
    const api::meta::Qualifier* last = nullptr;
    for (const prg::QualifierType& qual : quals) {
        const api::meta::QualifierDef& def = knownQualifierDef(qual.getName());
        quals_handled.insert(qual.getName());
        flags.set(qual.getName());
        api::Value value(def.getType().getType());
        if (!qual.getValue().empty()) {
            if (def.isTypeArray()) {
                for (const std::string& text : qual.getValue())
                    value.getArray().push_back(api::Value(text, def.getType().getBase()));
            } else {
                // A scalar takes the first value only.
                value = api::Value(qual.getValue().front(), def.getType().getType());
                if (!ref_qual_handled && flags.is_ref)
                    flags.set_ref_type(value.getString());
            }
        }
        last = keep(members.qualifiers,
                    std::make_unique<const api::meta::Qualifier>(def, value, last));
        if (flags.is_ref)
            ref_qual_handled = true;
    }
    if (context.super_cd == nullptr)
        return last;
    // The nearest definition above already carries what it inherited
    // itself, so one visit copies every qualifier once.
    const api::PropertyDef* inherited = context.super_cd->findProperty(context.prop, false);
    if (inherited == nullptr)
        return last;
    CI_AutoPtr_U<api::ConstQualifierIterator> it = inherited->getQualifiers();
    while (it->hasNext()) {
        const api::Qualifier& qual = it->next();
        if (quals_handled.count(qual.getName()) != 0)
            continue;
        // Every qualifier of this document's classes uses the one
        // definition its name has here.
        const api::meta::QualifierDef& def = knownQualifierDef(qual.getName());
        if ((def.getFlavor() & (api::meta::QualifierDef::FLAVOR_RESTRICTED |
                                api::meta::QualifierDef::FLAVOR_DISABLE_OVERRIDE)) != 0)
            continue;
        flags.set(qual.getName());
        const api::Value value(qual.getValue());
        if (!ref_qual_handled && flags.is_ref) {
            // Like a local reference qualifier without a value, a null one
            // names no class.
            if (value.isAssigned())
                flags.set_ref_type(value.getString());
            ref_qual_handled = true;
        }
        last = keep(members.qualifiers,
                    std::make_unique<const api::meta::Qualifier>(def, value, last));
    }
    return last;
}

const api::meta::PropertyDef* Builder::makePropertyDefs(
    const prg::ClassType::PropertySequence& props, const api::ClassDef* super_cd,
    ClassDef::Members& members) const
{
    const api::meta::PropertyDef* last = nullptr;
    for (const prg::PropertyType& prop : props) {
        QualifierFlags flags;
        MakeQualifiersContext context;
        context.super_cd = super_cd;
        context.prop = prop.getName();
        const api::meta::Qualifier* quals = makeQualifiers(prop.getQualifier(), flags, context,
                                                           members);
        bool is_key = flags.is_key;
        if (!is_key && super_cd != nullptr) {
            const api::PropertyDef* inherited = super_cd->findProperty(prop.getName(), false);
            is_key = inherited != nullptr && inherited->isKey();
        }
        // A local or inherited reference qualifier makes it a reference,
        // whatever the type text says.
        const TypeInfo type = convertComplexType(prop.getType(), flags);
        last = keep<api::meta::PropertyDef>(
            members.properties,
            std::make_unique<const PropertyDef>(is_key, prop.getName(), type.type, quals, last,
                                                referenceClass(type), api::Value()));
    }
    return last;
}

const api::meta::ParameterDef* Builder::makeParameterDefs(
    const prg::MethodType::ParameterSequence& params, ClassDef::Members& members) const
{
    const api::meta::ParameterDef* last = nullptr;
    for (const prg::ParameterType& param : params) {
        QualifierFlags flags;
        const api::meta::Qualifier* quals = makeQualifiers(param.getQualifier(), flags,
                                                           MakeQualifiersContext(), members);
        // A parameter's own qualifiers never change its type.
        const TypeInfo type = convertComplexType(param.getType(), QualifierFlags());
        last = keep(members.parameters,
                    std::make_unique<const api::meta::ParameterDef>(
                        param.getName(), type.type, quals, last, referenceClass(type)));
    }
    return last;
}

const api::meta::MethodDef* Builder::makeMethodDefs(const prg::ClassType::MethodSequence& methods,
                                                    ClassDef::Members& members) const
{
    const api::meta::MethodDef* last = nullptr;
    for (const prg::MethodType& method : methods) {
        QualifierFlags flags;
        const api::meta::Qualifier* quals = makeQualifiers(method.getQualifier(), flags,
                                                           MakeQualifiersContext(), members);
        const api::meta::ParameterDef* params = makeParameterDefs(method.getParameter(), members);
        const TypeInfo type = convertComplexType(method.getType(), QualifierFlags());
        // Any class named, an array of references' too, must be known.
        const api::ClassDef* ref = type.classname.empty() ? nullptr : &knownClass(type.classname);
        last = keep(members.methods, std::make_unique<const api::meta::MethodDef>(
                                         method.getName(), type.type, quals, params, last, ref));
    }
    return last;
}

std::unique_ptr<ClassDef> Builder::makeClassDef(const prg::ClassType& cls,
                                                std::vector<const api::ClassDef*>& roots)
{
    const api::ClassDef* base = nullptr;
    if (!cls.getBaseClass().empty())
        base = &knownClass(cls.getBaseClass());
    auto members = std::make_unique<ClassDef::Members>();
    members->qualifierDefs = store;
    // Class qualifiers are never inherited.
    QualifierFlags flags;
    const api::meta::Qualifier* quals = makeQualifiers(cls.getQualifier(), flags,
                                                       MakeQualifiersContext(), *members);
    const api::meta::PropertyDef* props = makePropertyDefs(cls.getProperty(), base, *members);
    const api::meta::MethodDef* meths = makeMethodDefs(cls.getMethod(), *members);
    if (base == nullptr) {
        base = flags.is_assoc ? &api::Association::classDef()
               : flags.is_ind ? &api::Indication::classDef()
                              : &api::Instance::classDef();
        roots.push_back(base);
    }
    const std::string name = flags.is_leaf ? api::ClassDef::getFqName(cls.getName(), ns)
                                           : std::string(cls.getName());
    unsigned long cls_flags = 0;
    if (flags.create)
        cls_flags |= api::meta::ClassDef::CLS_CREATABLE;
    if (flags.collect_async)
        cls_flags |= 0x1;
    std::unique_ptr<ClassDef> made = std::make_unique<ClassDef>(
        *base, name, quals, props, meths, cls_flags, flags.is_leaf, std::move(members));
    // Later texts name a leaf by its plain name too.
    classes[cls.getName()] = made.get();
    return made;
}

}  // namespace

QumoPrgFileParser::QumoPrgFileParser(const std::string& text)
{
    StackTrack marker("QumoPrgFileParser()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    try {
        XmlRuntime runtime;
        // The locked-down parser: no DOCTYPE, nothing fetched, entity
        // expansion bounded.
        provider = prg::parseWexaProvider(
            xml::parseDocument(text.data(), text.size(), "prg"),
            prg::xml_schema::Flags::dont_initialize | prg::xml_schema::Flags::own_dom |
                prg::xml_schema::Flags::dont_validate);
    } catch (const std::exception& e) {
        throw failure(std::string("failed to xml parse prg file: ") + e.what());
    }
}

QumoPrgFileParser::~QumoPrgFileParser() = default;

void QumoPrgFileParser::parse(std::vector<const api::ClassDef*>& classdefs,
                              std::vector<std::string>& namespaces) const
{
    StackTrack marker("parse()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    try {
        std::string ns = provider->getNamespace().getValue();
        Builder builder(ns);
        if (provider->getQualifierDefList().present()) {
            for (const prg::QualifierDefType& def :
                 provider->getQualifierDefList().get().getQualifierDef())
                builder.addQualifierDef(def);
        }
        // Built apart and handed over only whole, so that a failed document
        // never leaves a partial class list behind.
        std::vector<const api::ClassDef*> made;
        std::vector<std::unique_ptr<ClassDef>> owned;
        if (provider->getClassList().present()) {
            for (const prg::ClassType& cls : provider->getClassList().get().getClass()) {
                owned.push_back(builder.makeClassDef(cls, made));
                made.push_back(owned.back().get());
            }
        }
        classdefs.reserve(classdefs.size() + made.size());
        namespaces.reserve(namespaces.size() + 1);
        namespaces.push_back(std::move(ns));
        classdefs.insert(classdefs.end(), made.begin(), made.end());
        for (std::unique_ptr<ClassDef>& def : owned)
            def.release();
    } catch (const std::exception& e) {
        const std::string text =
            std::string("failed to convert prg file to tirsa api classes: ") + e.what();
        bexl::log::Module& module = bexl::log::Module::DEFAULT_INSTANCE;
        if (module.isSeveritySatisfied(bexl::log::Severity_TRACE)) {
            bexl::log::Header record(bexl::log::Severity_TRACE, __FILE__, __LINE__);
            record.os() << text;
            module += record;
        }
        throw failure(text);
    }
}

}  // namespace com::vantor::pelk::tirsa::oopp::meta
