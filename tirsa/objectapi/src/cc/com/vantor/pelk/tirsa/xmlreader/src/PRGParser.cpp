#include "PRGParser.h"

#include <cstdio>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include "Instance/Instance.h"
#include "Session.h"
#include "XmlReaderLog.h"
#include "com/vantor/pelk/bexl/log/LogTypes.h"
#include "com/vantor/pelk/bexl/type/StringOps.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/meta/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/meta/MethodDef.h"
#include "com/vantor/pelk/tirsa/api/meta/ParameterDef.h"
#include "com/vantor/pelk/tirsa/api/meta/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/meta/Qualifier.h"
#include "com/vantor/pelk/tirsa/api/meta/QualifierDef.h"

namespace com::vantor::pelk::tirsa::xmlreader {

namespace {

namespace blog = com::vantor::pelk::bexl::log;
using bexl::type::StringOps;
using api::Type;

void note(blog::Severity severity, unsigned int line, const std::string& text)
{
    xmlreaderLog(severity, __FILE__, line, text);
}

std::string lowered(std::string text)
{
    StringOps::toLower(text);
    return text;
}

template <class T>
using Store = std::deque<std::unique_ptr<T>>;

// What every call shares. Nothing here is ever freed: the object layer
// keeps the definitions for the life of the process, and the stores keep
// every piece reachable, also one whose class failed half-way.
struct Registries {
    // Lower-cased key to the element of the document being read; emptied
    // when its document goes.
    std::map<std::string, XMLNode> classMap;
    std::map<std::string, const api::meta::ClassDef*> classDefMap;
    std::map<std::string, const api::meta::QualifierDef*> qualifierDefMap;
    // "Class:Property" as written to the property's own Key qualifier.
    std::map<std::string, const api::meta::Qualifier*> qualifierKeyMap;
    std::vector<const api::ClassDef*> vectClassDef;
    std::string nameSpaceValue;

    // The reading context.
    std::string currClassName;
    std::string currBaseClassName;
    std::string currPropertyName;
    std::string currMethodName;

    Store<api::meta::ClassDef> classes;
    Store<api::meta::PropertyDef> properties;
    Store<api::meta::MethodDef> methods;
    Store<api::meta::ParameterDef> parameters;
    Store<api::meta::Qualifier> qualifiers;
    Store<api::meta::QualifierDef> qualifierDefs;
};

Registries& registries()
{
    static Registries* const shared = new Registries;
    return *shared;
}

template <class T, class... Args>
const T* keep(Store<T>& store, Args&&... args)
{
    store.push_back(std::make_unique<T>(std::forward<Args>(args)...));
    return store.back().get();
}

struct TypeName {
    const char* name;
    Type::TypeE type;
};

const TypeName TYPE_NAMES[] = {
    {"boolean", Type::TYPE_BOOLEAN},    {"char16", Type::TYPE_CHAR16},
    {"datetime", Type::TYPE_DATETIME},  {"real32", Type::TYPE_REAL32},
    {"real64", Type::TYPE_REAL64},      {"reference", Type::TYPE_REFERENCE},
    {"REF", Type::TYPE_REFERENCE},      {"EMBEDDED", Type::TYPE_REFERENCE},
    {"sint16", Type::TYPE_SINT16},      {"sint32", Type::TYPE_SINT32},
    {"sint64", Type::TYPE_SINT64},      {"sint8", Type::TYPE_SINT8},
    {"string", Type::TYPE_STRING},      {"uint16", Type::TYPE_UINT16},
    {"uint32", Type::TYPE_UINT32},      {"uint64", Type::TYPE_UINT64},
    {"uint8", Type::TYPE_UINT8},
};

struct FlagWord {
    const char* text;
    uint32_t bits;
    bool ignoreCase;
};

const FlagWord FLAG_WORDS[] = {
    {"class", 0x001, false},          {"association", 0x002, false},
    {"indication", 0x004, false},     {"reference", 0x008, false},
    {"property", 0x010, false},       {"parameter", 0x020, false},
    {"method", 0x040, false},         {"any", 0x1FF, false},
    {"mask", 0x1FF, false},           {"EnableOverride", 0x1E00, true},
    {"Restricted", 0x200, true},      {"DisableOverride", 0x400, true},
    {"Translatable", 0x800, true},    {"ToSubclass", 0x1000, true},
};

// A class whose members are read and whose parent is still to be built.
struct PendingClass {
    std::string key;
    std::string name;
    const api::meta::Qualifier* quals = nullptr;
    const api::meta::PropertyDef* props = nullptr;
    const api::meta::MethodDef* meths = nullptr;
    const api::ClassDef* parent = nullptr;
};

// The file stays untouched: it is only opened to tell the two failures apart.
void probeFile(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "r+b");
    if (file == nullptr) {
        note(blog::Severity_ERROR, __LINE__, "ERROR " + path + " not found");
        return;
    }
    std::fclose(file);
    note(blog::Severity_ERROR, __LINE__, "Unknown failure " + path + " has issue ");
}

}  // namespace

PRGParser::ClassDefList PRGParser::processPRGXML(std::string path, std::string* nameSpace)
{
    Registries& r = registries();
    note(blog::Severity_INFO, __LINE__, "PRG XML Parsing Started");
    r.currClassName.clear();
    r.currBaseClassName.clear();
    r.currPropertyName.clear();
    r.currMethodName.clear();
    {
        XMLInterface xml;
        // Declared after the document's owner, so gone before it.
        struct ElementsGuard {
            std::map<std::string, XMLNode>& elements;
            ~ElementsGuard() { elements.clear(); }
        } elementsGuard{r.classMap};
        r.classMap.clear();
        try {
            xml.Initialize(path, "root");
            xml.ReadFromFile();
            XMLNode root = xml.GetRoot();
            XMLNode ns = root.GetFirstChild("NameSpace");
            if (!ns())
                ns = root.GetFirstChild("Namespace");
            if (!ns()) {
                note(blog::Severity_INFO, __LINE__, " Invalid Namespace, " + path + " not loaded.");
            } else {
                r.nameSpaceValue = ns.GetAttribute("Value");
                note(blog::Severity_INFO, __LINE__, " Namespace => " + r.nameSpaceValue);
                if (nameSpace != nullptr)
                    *nameSpace = r.nameSpaceValue;
                XMLNode definitions = root.GetFirstChild("QualifierDefList");
                if (definitions()) {
                    for (const XMLNode& definition : definitions.GetChildren(""))
                        processQualifierDef(definition);
                }
                XMLNode list = root.GetFirstChild("ClassList");
                if (list()) {
                    // Only this document's keys: elements of an earlier one are gone.
                    std::vector<std::string> classKeys;
                    for (const XMLNode& element : list.GetChildren("")) {
                        classKeys.push_back(r.nameSpaceValue + ":" + element.GetAttribute("Name"));
                        r.classMap[lowered(classKeys.back())] = element;
                    }
                    for (const std::string& key : classKeys) {
                        const std::string lower = lowered(key);
                        // Once per process: also a base built for an earlier class.
                        if (r.classDefMap.count(lower) != 0)
                            continue;
                        const api::meta::ClassDef* def = processClass(lower, r.classMap[lower]);
                        r.vectClassDef.push_back(def);
                        r.classDefMap[lower] = def;
                    }
                }
            }
        } catch (const std::exception& e) {
            note(blog::Severity_ERROR, __LINE__, std::string("Exception: ") + e.what());
        } catch (...) {
            probeFile(path);
        }
    }
    note(blog::Severity_INFO, __LINE__, "  PRG XML Parsing Completed ");
    return r.vectClassDef;
}

const api::meta::ClassDef* PRGParser::processClass(std::string key, XMLNode element)
{
    Registries& r = registries();
    // The class, then the bases that it needs built, derived first. Each
    // one's members are read before its base is; the definitions are made
    // base first. A loop, not recursion: a chain may be as long as the file.
    std::vector<PendingClass> chain;
    std::set<std::string> inChain;
    std::string currentKey = lowered(std::move(key));
    XMLNode current = element;
    for (;;) {
        PendingClass pending;
        pending.key = currentKey;
        inChain.insert(currentKey);
        r.currBaseClassName = current.GetAttribute("BaseClass");
        r.currClassName = current.GetAttribute("Name");
        pending.name = r.nameSpaceValue + ":" + r.currClassName;
        const std::vector<XMLNode> qualifiers = current.GetChildren("Qualifier");
        pending.quals = processQualifier(qualifiers);
        std::vector<XMLNode> properties = current.GetChildren("Property");
        pending.props = processProperty(&properties);
        std::vector<XMLNode> methods = current.GetChildren("Method");
        pending.meths = processMethod(&methods);

        const std::string base = r.currBaseClassName;
        if (base.empty()) {
            pending.parent = isAssociationExists(qualifiers) ? &api::Association::classDef()
                                                             : &api::Instance::classDef();
            chain.push_back(std::move(pending));
            break;
        }
        const std::string baseKey = lowered(r.nameSpaceValue + ":" + base);
        const auto built = r.classDefMap.find(baseKey);
        if (built != r.classDefMap.end()) {
            pending.parent = built->second;
            chain.push_back(std::move(pending));
            break;
        }
        const auto listed = r.classMap.find(baseKey);
        // A base that is nowhere, or one that leads back into this chain.
        if (listed == r.classMap.end() || inChain.count(baseKey) != 0) {
            note(blog::Severity_WARNING, __LINE__,
                 "Base class " + base + " of " + r.currClassName + " not found; using Instance");
            pending.parent = &api::Instance::classDef();
            chain.push_back(std::move(pending));
            break;
        }
        chain.push_back(std::move(pending));
        currentKey = baseKey;
        current = listed->second;
    }

    const api::meta::ClassDef* def = nullptr;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const api::ClassDef* parent = def != nullptr ? def : it->parent;
        def = keep(r.classes, parent, it->name, it->quals, it->props, it->meths, &instEnumerate,
                   nullptr, static_cast<api::meta::ClassDef::InstanceFactory_f>(&Instance::NewInstance),
                   nullptr, uint64_t(0));
        if (std::next(it) != chain.rend()) {
            r.vectClassDef.push_back(def);
            r.classDefMap[it->key] = def;
        }
    }
    return def;
}

const api::meta::PropertyDef* PRGParser::processProperty(std::vector<XMLNode>* elements)
{
    Registries& r = registries();
    const api::meta::PropertyDef* head = nullptr;
    for (const XMLNode& element : *elements) {
        r.currPropertyName = element.GetAttribute("Name");
        const Type::TypeE type = getPropertyDataType(element.GetAttribute("Type"));
        const api::meta::Qualifier* quals = processQualifier(element.GetChildren("Qualifier"));
        head = keep(r.properties, r.currPropertyName, type, quals, head, nullptr, api::Value());
    }
    r.currPropertyName.clear();
    return head;
}

const api::meta::MethodDef* PRGParser::processMethod(std::vector<XMLNode>* elements)
{
    Registries& r = registries();
    const api::meta::MethodDef* head = nullptr;
    for (const XMLNode& element : *elements) {
        r.currMethodName = element.GetAttribute("Name");
        const Type::TypeE type = getPropertyDataType(element.GetAttribute("Type"));
        const api::meta::Qualifier* quals = processQualifier(element.GetChildren("Qualifier"));
        std::vector<XMLNode> parameters = element.GetChildren("Parameter");
        const api::meta::ParameterDef* params = processParameter(&parameters);
        head = keep(r.methods, r.currMethodName, type, quals, params, head, nullptr);
    }
    return head;
}

const api::meta::ParameterDef* PRGParser::processParameter(std::vector<XMLNode>* elements)
{
    Registries& r = registries();
    const api::meta::ParameterDef* head = nullptr;
    for (const XMLNode& element : *elements) {
        const std::string name = element.GetAttribute("Name");
        const Type::TypeE type = getPropertyDataType(element.GetAttribute("Type"));
        const api::meta::Qualifier* quals = processQualifier(element.GetChildren("Qualifier"));
        head = keep(r.parameters, name, type, quals, head, nullptr);
    }
    return head;
}

bool PRGParser::isAssociationExists(std::vector<XMLNode> qualifiers)
{
    for (const XMLNode& qualifier : qualifiers) {
        if (StringOps::compareIgnoreCase(qualifier.GetAttribute("name"), "Association") == 0)
            return true;
    }
    return false;
}

Type::TypeE PRGParser::getPropertyDataType(std::string typeText)
{
    std::string arrayText = "false";
    std::string name = typeText;
    if (typeText.find("[]") != std::string::npos) {
        arrayText = "true";
        name = typeText.substr(0, typeText.size() - 2);
    }
    const std::string lower = lowered(typeText);
    if (lower.find("ref ") != std::string::npos)
        name = "REF";
    if (lower.find("embedded ") != std::string::npos)
        name = "EMBEDDED";
    return getDefDataType(name, arrayText);
}

Type::TypeE PRGParser::getDefDataType(std::string name, std::string arrayText)
{
    if (name == "void")
        return Type::TYPE_VOID;
    for (const TypeName& known : TYPE_NAMES) {
        if (name == known.name)
            return arrayText == "true" ? Type::arrayType(known.type) : known.type;
    }
    note(blog::Severity_WARNING, __LINE__, "ERROR: Type not found - " + name);
    return Type::TYPE_UNKNOWN;
}

uint32_t PRGParser::processQFlags(std::vector<XMLNode> elements)
{
    uint32_t bits = 0;
    for (const XMLNode& element : elements) {
        const std::string text = element.GetText();
        for (const FlagWord& word : FLAG_WORDS) {
            const bool same = word.ignoreCase ? StringOps::compareIgnoreCase(text, word.text) == 0
                                              : text == word.text;
            if (same)
                bits |= word.bits;
        }
    }
    return bits;
}

api::Value PRGParser::processQDefValue(std::string text, Type::TypeE type)
{
    if (text.empty())
        return api::Value(Type::TYPE_VOID);
    return api::Value(text, type);
}

void PRGParser::processQualifierDef(const XMLNode& element)
{
    Registries& r = registries();
    const std::string name = element.GetAttribute("Name");
    const Type::TypeE type =
        getDefDataType(element.GetAttribute("Type"), element.GetAttribute("IsArray"));
    uint32_t flags = 0;
    const XMLNode scope = element.GetFirstChild("Scope");
    if (scope())
        flags |= processQFlags(scope.GetChildren(""));
    const XMLNode flavor = element.GetFirstChild("Flavor");
    if (flavor())
        flags |= processQFlags(flavor.GetChildren(""));
    const XMLNode defaultValue = element.GetFirstChild("DefaultValue");
    const api::meta::QualifierDef* def = nullptr;
    if (!defaultValue()) {
        def = keep(r.qualifierDefs, name, type, flags, nullptr, 0u);
    } else {
        const api::Value value = processQDefValue(defaultValue.GetText(), type);
        def = keep(r.qualifierDefs, name, type, flags, &value, 1u);
    }
    r.qualifierDefMap[lowered(name)] = def;
}

const api::meta::Qualifier* PRGParser::processQualifier(std::vector<XMLNode> qualifiers)
{
    Registries& r = registries();
    bool hasKey = false;
    for (const XMLNode& qualifier : qualifiers) {
        if (lowered(qualifier.GetAttribute("name")) == "key")
            hasKey = true;
    }
    const api::meta::Qualifier* head = nullptr;
    if (!hasKey && !r.currPropertyName.empty() && !r.currBaseClassName.empty()) {
        const auto inherited =
            r.qualifierKeyMap.find(r.currBaseClassName + ":" + r.currPropertyName);
        if (inherited != r.qualifierKeyMap.end()) {
            head = inherited->second;
            r.qualifierKeyMap[r.currClassName + ":" + r.currPropertyName] = head;
        }
    }
    for (const XMLNode& qualifier : qualifiers) {
        const std::string name = lowered(qualifier.GetAttribute("name"));
        const auto found = r.qualifierDefMap.find(name);
        if (found == r.qualifierDefMap.end()) {
            // Nothing to build it on: the rest of the list is still read.
            note(blog::Severity_INFO, __LINE__, "Definition not found for Qualifier " + name);
            continue;
        }
        const api::meta::QualifierDef& def = *found->second;
        const api::Value value =
            processClassValues(name, qualifier.GetChildren("Value"), def.getType().getType());
        head = keep(r.qualifiers, def, value, head);
        if (name == "key" && !r.currPropertyName.empty()) {
            r.qualifierKeyMap[r.currClassName + ":" + r.currPropertyName] =
                keep(r.qualifiers, def, value, nullptr);
        }
    }
    return head;
}

api::Value PRGParser::processClassValues(std::string, std::vector<XMLNode> values,
                                         Type::TypeE type)
{
    if (values.empty())
        return api::Value(Type::TYPE_VOID);
    if (values.size() == 1)
        return api::Value(values.front().GetText(), type);
    api::Value all(type);
    // Refused by the value itself when the type is not an array type.
    api::Value::ValueArray& elements = all.getArray();
    for (const XMLNode& value : values)
        elements.emplace_back(value.GetText(), Type::baseType(type));
    return all;
}

}  // namespace com::vantor::pelk::tirsa::xmlreader
