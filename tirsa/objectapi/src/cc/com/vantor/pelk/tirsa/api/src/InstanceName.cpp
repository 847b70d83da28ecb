#include "com/vantor/pelk/tirsa/api/InstanceName.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <memory>

#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/bexl/type/StringOps.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/MetaSession.h"
#include "com/vantor/pelk/tirsa/api/NamespaceNames.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/api/SessionRef.h"
#include "com/vantor/pelk/tirsa/api/Value.h"

namespace com::vantor::pelk::tirsa::api {

using bexl::sys::StackTrack;
using bexl::type::StringOps;

const char* const InstanceName::CLASS_NAME = "InstanceName";

namespace {

// Escape letter and the character it stands for, in table order.
struct Escape {
    char letter;
    char character;
};
const Escape INAME_ESCAPES[] = {
    {'\\', '\\'}, {'%', '%'},    {'=', '='},    {'"', '"'},    {'a', '\a'}, {'b', '\b'},
    {'f', '\f'},  {'n', '\n'},   {'r', '\r'},   {'t', '\t'},   {'v', '\v'},
};

// Byte tables built once from INAME_ESCAPES: the letter that escapes a
// character (0: none), and the character a letter stands for.
struct EscapeTables {
    char letterOf[256];
    char charOf[256];
    bool valueSpecial[256];  // what values escape: every character of the table
    bool classSpecial[256];  // what the class part escapes: "%" and "\"

    EscapeTables() : letterOf(), charOf(), valueSpecial(), classSpecial()
    {
        for (int b = 0; b < 256; ++b)
            charOf[b] = static_cast<char>(b);
        for (const Escape& e : INAME_ESCAPES) {
            letterOf[static_cast<unsigned char>(e.character)] = e.letter;
            valueSpecial[static_cast<unsigned char>(e.character)] = true;
            charOf[static_cast<unsigned char>(e.letter)] = e.character;
        }
        classSpecial[static_cast<unsigned char>('%')] = true;
        classSpecial[static_cast<unsigned char>('\\')] = true;
    }
};

const EscapeTables& tables()
{
    static const EscapeTables t;
    return t;
}

// Copies clean runs whole; special marks the bytes to escape (every one of
// the table in values, "%" and "\" in the class part).
void appendEscaped(std::string& out, const std::string& text, const bool (&special)[256])
{
    const EscapeTables& t = tables();
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        const char* run = p;
        while (p < end && !special[static_cast<unsigned char>(*p)])
            ++p;
        out.append(run, p - run);
        if (p == end)
            break;
        out += '\\';
        out += t.letterOf[static_cast<unsigned char>(*p)];
        ++p;
    }
}

// Location codes of the malformations.
enum : uint32_t {
    LOC_CLASS_TRAILING_ESCAPE = 264,
    LOC_KEY_TRAILING_ESCAPE = 500,
    LOC_NAME_UNTERMINATED = 517,
    LOC_VALUE_EQUALS = 550,
    // Not a location: a callback of scanKeys refused the entry.
    REFUSED = 1,
};

[[noreturn]] void throwMalformed(const std::string& name, uint32_t location)
{
    throw Exception(0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_INVALID_PARAMETER, 0, location,
                    "Invalid instance name encoding in '" + name + "'.");
}

[[noreturn]] void throwKeyFailure(ErrorFamily family, const std::string& key, const char* tail)
{
    throw Exception(0, ERROR_CLASS_SOFTWARE, family, 0, 0, "Required key '" + key + tail);
}

[[noreturn]] void throwNilKey(const std::string& key)
{
    throwKeyFailure(ERROR_FAMILY_TYPE_MISMATCH, key, "' is nil.");
}

[[noreturn]] void throwArrayKey(const std::string& key)
{
    throwKeyFailure(ERROR_FAMILY_TYPE_MISMATCH, key, "' is an array type.");
}

// Reads the class part, unescaping, up to the first unescaped "%". keys is
// set to the position after it (the text's size when there is none).
// Answers 0 or the location code of the malformation.
uint32_t readClassPart(const std::string& name, std::string& cls, std::size_t& keys)
{
    const EscapeTables& t = tables();
    cls.clear();
    const std::size_t n = name.size();
    std::size_t i = 0;
    while (i < n) {
        const char c = name[i];
        if (c == '%') {
            keys = i + 1;
            return 0;
        }
        if (c == '\\') {
            if (i + 1 == n)
                return LOC_CLASS_TRAILING_ESCAPE;
            cls += t.charOf[static_cast<unsigned char>(name[i + 1])];
            i += 2;
            continue;
        }
        std::size_t run = i;
        while (i < n && name[i] != '%' && name[i] != '\\')
            ++i;
        cls.append(name.data() + run, i - run);
    }
    keys = n;
    return 0;
}

// Walks the key part from pos: "name=value" entries separated by unescaped
// "%". Calls on_name(name) at each unescaped "=" that ends a name and
// on_value(name, value, escaped_percent) at the end of each value, where
// escaped_percent tells whether the value held an escaped "%". Answers 0,
// the location code of the malformation, or REFUSED when a callback
// answered false; the callbacks may throw.
template <class OnName, class OnValue>
uint32_t scanKeys(const std::string& text, std::size_t pos, OnName&& on_name,
                  OnValue&& on_value)
{
    const EscapeTables& t = tables();
    const std::size_t n = text.size();
    std::string name;
    std::string value;
    bool in_name = true;
    bool escaped_percent = false;
    std::string* buf = &name;
    std::size_t i = pos;
    for (;;) {
        std::size_t run = i;
        while (i < n && text[i] != '\\' && text[i] != '%' && text[i] != '=')
            ++i;
        buf->append(text.data() + run, i - run);
        if (i == n)
            break;
        const char c = text[i];
        if (c == '\\') {
            if (i + 1 == n)
                return LOC_KEY_TRAILING_ESCAPE;
            const char letter = text[i + 1];
            if (letter == '%' && !in_name)
                escaped_percent = true;
            *buf += t.charOf[static_cast<unsigned char>(letter)];
            i += 2;
        } else if (c == '=') {
            if (!in_name)
                return LOC_VALUE_EQUALS;
            if (!on_name(name))
                return REFUSED;
            in_name = false;
            buf = &value;
            ++i;
        } else {  // '%'
            if (in_name)
                return LOC_NAME_UNTERMINATED;
            if (!on_value(name, value, escaped_percent))
                return REFUSED;
            name.clear();
            value.clear();
            escaped_percent = false;
            in_name = true;
            buf = &name;
            ++i;
        }
    }
    if (in_name)
        return LOC_NAME_UNTERMINATED;
    if (!on_value(name, value, escaped_percent))
        return REFUSED;
    return 0;
}

// One key of a name being written: the definition's spelling of the name
// and the unescaped text, its own or a string value's, borrowed from the
// property as found, which holds it.
struct KeyText {
    const std::string* name;
    std::string owned;
    const std::string* borrowed;
    FoundProperty holder;

    const std::string& text() const { return borrowed != nullptr ? *borrowed : owned; }
};

// Few keys: keep them sorted ignoring case by insertion; a name equal
// ignoring case replaces the earlier text.
void placeKey(std::vector<KeyText>& keys, const std::string& name, std::string&& owned,
              const std::string* borrowed = nullptr, FoundProperty holder = FoundProperty())
{
    auto at = std::lower_bound(keys.begin(), keys.end(), name,
                               [](const KeyText& k, const std::string& n) {
                                   return StringOps::compareIgnoreCase(*k.name, n) < 0;
                               });
    if (at != keys.end() && StringOps::compareIgnoreCase(*at->name, name) == 0) {
        at->name = &name;
        at->owned = std::move(owned);
        at->borrowed = borrowed;
        at->holder = std::move(holder);
        return;
    }
    keys.insert(at, KeyText{&name, std::move(owned), borrowed, std::move(holder)});
}

// The text form of an integer, written without a stream or a second copy.
template <class T>
std::string decimal(T v)
{
    char buf[24];
    const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    return std::string(buf, end);
}

// A key's text form; a string value is its own text, borrowed.
void placeValue(std::vector<KeyText>& keys, const std::string& name, const FoundProperty& found)
{
    const Value& value = found.getValue();
    switch (value.getType().getType()) {
    case Type::TYPE_STRING:
        placeKey(keys, name, std::string(), &value.getString(), found);
        return;
    case Type::TYPE_UINT8:
        placeKey(keys, name, decimal(unsigned(value.getUint8())));
        return;
    case Type::TYPE_SINT8:
        placeKey(keys, name, decimal(int(value.getSint8())));
        return;
    case Type::TYPE_UINT16:
        placeKey(keys, name, decimal(value.getUint16()));
        return;
    case Type::TYPE_SINT16:
        placeKey(keys, name, decimal(value.getSint16()));
        return;
    case Type::TYPE_UINT32:
        placeKey(keys, name, decimal(value.getUint32()));
        return;
    case Type::TYPE_SINT32:
        placeKey(keys, name, decimal(value.getSint32()));
        return;
    case Type::TYPE_UINT64:
        placeKey(keys, name, decimal(value.getUint64()));
        return;
    case Type::TYPE_SINT64:
        placeKey(keys, name, decimal(value.getSint64()));
        return;
    default:
        placeKey(keys, name, value.toString());
    }
}

std::string writeName(const std::string& fq_name, const std::vector<KeyText>& keys)
{
    std::size_t size = fq_name.size() + 8;
    for (const KeyText& k : keys)
        size += k.name->size() + k.text().size() + 8;
    std::string out;
    out.reserve(size);
    const EscapeTables& t = tables();
    appendEscaped(out, fq_name, t.classSpecial);
    for (const KeyText& k : keys) {
        out += '%';
        out += *k.name;
        out += '=';
        appendEscaped(out, k.text(), t.valueSpecial);
    }
    return out;
}

std::string encodeKeys(const Instance& instance, ConstPropertyDefIterator& defs)
{
    std::vector<KeyText> keys;
    keys.reserve(4);
    while (defs.hasNext()) {
        const FoundProperty prop = instance.getProperty(defs.next().getName());
        const PropertyDef& def = prop.getDefinition();
        const std::string& name = def.getName();
        const Value& value = prop.getValue();
        if (value.isNull())
            throwNilKey(name);
        if (def.getType().isArray())
            throwArrayKey(name);
        if (value.getType().getType() == Type::TYPE_REFERENCE) {
            InstanceRef target = value.getReference();
            if (!target)
                throwNilKey(name);
            CI_AutoPtr_U<ConstPropertyDefIterator> inner = target->getClass().getKeyProperties();
            placeKey(keys, name, encodeKeys(*target, *inner));
        } else {
            placeValue(keys, name, prop);
        }
    }
    return writeName(instance.getClass().getFqName(), keys);
}

// The session serving the class of an embedded name: the given one when
// it knows the class, else the one the registry finds, else the given one.
SessionRef chooseSession(const std::string& cls, const SessionRef& session)
{
    if (session->findClass(cls) != nullptr)
        return session;
    SessionRef found = MetaSession::getMetaSession().findSession(
        cls, MetaSession::Filter::Class, MetaSession::Flag::None);
    return !found ? session : found;
}

// The key tree of equal: plain keys keep their text, reference keys the
// class part and the tree of the embedded name.
struct KeyRec;
typedef std::map<std::string, KeyRec, bexl::type::StringLessIgnoreCase> KeyTree;
struct KeyRec {
    std::string str;
    std::unique_ptr<KeyTree> keys;
};

bool sameTree(const KeyTree& a, const KeyTree& b);

bool sameRec(const KeyRec& a, const KeyRec& b)
{
    if (!a.keys && !b.keys)
        return a.str == b.str;
    if (!a.keys || !b.keys)
        return false;
    return StringOps::compareIgnoreCase(a.str, b.str) == 0 && sameTree(*a.keys, *b.keys);
}

bool sameTree(const KeyTree& a, const KeyTree& b)
{
    if (a.size() != b.size())
        return false;
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
        if (StringOps::compareIgnoreCase(i->first, j->first) != 0 || !sameRec(i->second, j->second))
            return false;
    }
    return true;
}

// The class of a name being compared, fetched on first need.
struct LazyClass {
    const std::string& name;
    const ClassDef* def;
    const ConstSessionRef& session;

    const ClassDef& get()
    {
        if (def == nullptr)
            def = &session->getClass(name);
        return *def;
    }
};

// Reads a key part into tree; false for a malformed one.
bool readTree(const std::string& text, std::size_t pos, LazyClass& cls, KeyTree& tree)
{
    auto on_name = [](const std::string&) { return true; };
    auto on_value = [&](const std::string& name, std::string& value, bool escaped_percent) {
        KeyRec rec;
        if (escaped_percent &&
            cls.get().getProperty(name, false).getType().getType() == Type::TYPE_REFERENCE) {
            std::size_t keys;
            if (readClassPart(value, rec.str, keys) != 0)
                return false;
            rec.keys.reset(new KeyTree);
            LazyClass inner{rec.str, nullptr, cls.session};
            if (!readTree(value, keys, inner, *rec.keys))
                return false;
        } else {
            rec.str.swap(value);
        }
        tree[name] = std::move(rec);
        return true;
    };
    return pos >= text.size() || scanKeys(text, pos, on_name, on_value) == 0;
}

// References inside references deeper than this are shown as text.
const int DISPLAY_DEPTH = 16;

void appendQuoted(std::string& out, const std::string& text)
{
    out += '"';
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '"' && text[i] != '\\')
            continue;
        out.append(text, run, i - run);
        out += '\\';
        run = i;
    }
    out.append(text, run, std::string::npos);
    out += '"';
}

// Whether a key's value is a referenced name: as the class declares it,
// or, without the class, by its form (a class part with a namespace,
// then keys).
bool isReferenceKey(const ClassDef* cls, const std::string& key, const std::string& value,
                    bool escaped_percent)
{
    if (!escaped_percent)
        return false;
    if (cls != nullptr) {
        const PropertyDef* def = cls->findProperty(key, false);
        return def != nullptr && def->getType().getType() == Type::TYPE_REFERENCE;
    }
    std::string inner;
    std::size_t keys;
    return readClassPart(value, inner, keys) == 0 && inner.find(':') != std::string::npos &&
           keys < value.size();
}

// The client's form of name into out; false when it is not a name.
bool displayInto(std::string& out, const std::string& name, const ConstSessionRef& session,
                 bool with_namespace, int depth)
{
    std::string cls;
    std::size_t pos;
    if (readClassPart(name, cls, pos) != 0)
        return false;
    const ClassDef* def = nullptr;
    if (session) {
        try {
            def = session->findClass(cls);
        } catch (const std::exception&) {
            def = nullptr;
        }
    }
    const std::size_t colon = cls.rfind(':');
    out += with_namespace || colon == std::string::npos ? cls : cls.substr(colon + 1);
    if (pos >= name.size())
        return true;
    out += '.';
    bool first = true;
    auto on_name = [](const std::string& key) { return !key.empty(); };
    auto on_value = [&](const std::string& key, std::string& value, bool escaped_percent) {
        if (!first)
            out += ',';
        first = false;
        out += key;
        out += '=';
        std::string inner;
        if (depth < DISPLAY_DEPTH && isReferenceKey(def, key, value, escaped_percent) &&
            displayInto(inner, value, session, true, depth + 1))
            appendQuoted(out, inner);
        else
            appendQuoted(out, value);
        return true;
    };
    return scanKeys(name, pos, on_name, on_value) == 0;
}

}  // namespace

std::string InstanceName::display(const std::string& name, const ConstSessionRef& session)
{
    std::string out;
    try {
        if (displayInto(out, name, session, false, 0))
            return out;
    } catch (const std::exception&) {
        // What cannot be shown as a name is shown as it came.
    }
    return name;
}

namespace {

bool isWordByte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Where the name whose first "%" is at percent begins in text; npos when
// what stands there is no name's beginning.
std::size_t nameStart(const std::string& text, std::size_t percent)
{
    std::size_t cls = percent;
    while (cls > 0 && isWordByte(text[cls - 1]))
        --cls;
    if (cls == percent || cls < 2 || text[cls - 1] != ':')
        return std::string::npos;
    std::size_t ns = cls - 1;
    while (ns > 0 && (isWordByte(text[ns - 1]) || text[ns - 1] == '/'))
        --ns;
    if (ns == cls - 1)
        return std::string::npos;
    std::size_t key = percent + 1;
    while (key < text.size() && isWordByte(text[key]))
        ++key;
    if (key == percent + 1 || key >= text.size() || text[key] != '=')
        return std::string::npos;
    return ns;
}

}  // namespace

std::string InstanceName::displayNames(const std::string& text, const ConstSessionRef& session)
{
    std::string out;
    std::size_t copied = 0;
    std::size_t at = text.find('%');
    while (at != std::string::npos) {
        const std::size_t start = nameStart(text, at);
        if (start == std::string::npos || start < copied) {
            at = text.find('%', at + 1);
            continue;
        }
        const char opening = start > 0 ? text[start - 1] : ' ';
        const bool quoted = opening == '\'' || opening == '"';
        std::size_t end = at;
        while (end < text.size() && !(quoted ? text[end] == opening : isBlank(text[end])))
            end += text[end] == '\\' ? 2 : 1;
        end = std::min(end, text.size());
        out.append(text, copied, start - copied);
        out += display(text.substr(start, end - start), session);
        copied = end;
        at = text.find('%', end);
    }
    if (copied == 0)
        return text;
    out.append(text, copied, std::string::npos);
    return out;
}

std::string InstanceName::encode(const ConstInstanceRef& instance)
{
    StackTrack mark("encode()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    CI_AutoPtr_U<ConstPropertyDefIterator> defs = instance->getClass().getKeyProperties();
    return encodeKeys(*instance, *defs);
}

std::string InstanceName::encode(const ConstInstanceRef& instance,
                                 CI_AutoPtr_U<ConstPropertyDefIterator> keys)
{
    StackTrack mark("encode()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    return encodeKeys(*instance, *keys);
}

std::string InstanceName::encode(const std::string& fq_class_name, const KeyTexts& pairs,
                                 const SessionRef& session)
{
    StackTrack mark("encode()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    const ClassDef& cd = session->getClass(fq_class_name);

    // The given texts by name ignoring case, a later pair replacing an
    // earlier one.
    std::map<std::string, const std::string*, bexl::type::StringLessIgnoreCase> given;
    for (const auto& pair : pairs)
        given[pair.first] = &pair.second;

    std::vector<KeyText> keys;
    CI_AutoPtr_U<ConstPropertyDefIterator> defs = cd.getKeyProperties();
    while (defs->hasNext()) {
        const PropertyDef& def = defs->next();
        const std::string& name = def.getName();
        auto found = given.find(name);
        if (found == given.end())
            throwKeyFailure(ERROR_FAMILY_NOT_FOUND, name, "' not found.");
        const Type type = def.getType();
        if (type.isArray())
            throwArrayKey(name);
        const std::string& text = *found->second;
        if (text.empty() && type.getType() != Type::TYPE_STRING)
            throwNilKey(name);

        if (type.getType() != Type::TYPE_REFERENCE) {
            placeKey(keys, name, Value(text, type.getType()).toString());
            continue;
        }
        SessionRef serving = chooseSession(getClassName(text), session);
        PropertySet inner;
        const ClassDef& inner_class = decode(inner, text, serving);
        KeyTexts inner_pairs;
        CI_AutoPtr_U<ConstPropertyIterator> props = static_cast<const PropertySet&>(inner).getAll();
        while (props->hasNext()) {
            const Property& prop = props->next();
            const Value& value = prop.getValue();
            if (value.getType().getType() == Type::TYPE_REFERENCE && value.isAssigned())
                inner_pairs.emplace_back(prop.getName(), encode(ConstInstanceRef(value.getReference())));
            else
                inner_pairs.emplace_back(prop.getName(), value.toString());
        }
        placeKey(keys, name, encode(inner_class.getFqName(), inner_pairs, serving));
    }
    return writeName(cd.getFqName(), keys);
}

namespace {

// decode below the class fetch: the key part of name from pos into keys.
void decodeKeys(PropertySet& keys, const std::string& name, std::size_t pos,
                const ClassDef& cd, const SessionRef& session)
{
    const PropertyDef* def = nullptr;
    auto on_name = [&](const std::string& key) {
        def = &cd.getProperty(key, false);
        if (def->getType().isArray())
            throw Exception(0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_INVALID_PARAMETER, 0, 0,
                            "Embedded key '" + cd.getFqName() + "::" + def->getName() +
                                "' is an array type.");
        return true;
    };
    auto on_value = [&](const std::string&, const std::string& text, bool) {
        const Type::TypeE type = def->getType().getType();
        if (type != Type::TYPE_REFERENCE) {
            keys.insert(*def).getValue() = Value(text, type);
            return true;
        }
        std::string target_name;
        std::size_t target_pos;
        if (uint32_t loc = readClassPart(text, target_name, target_pos))
            throwMalformed(text, loc);
        InstanceRef target;
        if (const ClassDef* target_class = session->findClass(target_name)) {
            PropertySet target_keys(4);
            decodeKeys(target_keys, text, target_pos, *target_class, session);
            target = target_class->newInstance(session, target_keys, PropertySet::EMPTY);
        } else {
            target = MetaSession::getMetaSession().getInstance(text, PropertySet::EMPTY);
        }
        keys.insert(*def).getValue() = Value(target, Type::TYPE_REFERENCE);
        return true;
    };
    if (uint32_t loc = scanKeys(name, pos, on_name, on_value))
        throwMalformed(name, loc);
}

}  // namespace

const ClassDef& InstanceName::decode(PropertySet& keys, const std::string& name,
                                     const SessionRef& session)
{
    StackTrack mark("decode()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    std::string cls;
    std::size_t pos;
    if (uint32_t loc = readClassPart(name, cls, pos))
        throwMalformed(name, loc);
    const ClassDef& cd = session->getClass(cls);
    if (pos < name.size())
        decodeKeys(keys, name, pos, cd, session);
    return cd;
}

std::string InstanceName::getClassName(const std::string& name)
{
    StackTrack mark("getClassName()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    std::string cls;
    std::size_t pos;
    if (uint32_t loc = readClassPart(name, cls, pos))
        throwMalformed(name, loc);
    return cls;
}

const ClassDef& InstanceName::getClass(const std::string& name, const ConstSessionRef& session)
{
    StackTrack mark("getClass()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    return session->getClass(getClassName(name));
}

bool InstanceName::equal(const std::string& a, const std::string& b,
                         const ConstSessionRef& session)
{
    StackTrack mark("equal()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    std::string cls_a, cls_b;
    std::size_t pos_a, pos_b;
    if (readClassPart(a, cls_a, pos_a) != 0 || readClassPart(b, cls_b, pos_b) != 0)
        return false;
    if (StringOps::compareIgnoreCase(cls_a, cls_b) != 0)
        return false;
    LazyClass cls{cls_a, nullptr, session};
    KeyTree tree_a, tree_b;
    if (!readTree(a, pos_a, cls, tree_a) || !readTree(b, pos_b, cls, tree_b))
        return false;
    return sameTree(tree_a, tree_b);
}

}  // namespace com::vantor::pelk::tirsa::api
