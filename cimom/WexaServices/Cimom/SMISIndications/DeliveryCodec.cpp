#include "DeliveryCodec.h"

#include <cstring>
#include <strings.h>

#include <algorithm>
#include <exception>
#include <sstream>
#include <vector>

#include "CIMUtil.h"
#include "CWexaInstanceName.h"
#include "CWexaNameSpacePath.h"
#include "CWexaObject.h"
#include "CWexaProperty.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "IWexaClass.h"
#include "IWexaInstanceName.h"
#include "IWexaNameSpacePath.h"
#include "IWexaProperty.h"
#include "IWexaType.h"
#include "IWexaValue.h"
#include "WXNValSlist.h"

namespace qumo {

namespace {

typedef WXNValSlist<WXNSmrPtr<IWexaProperty> > PropertyList;
typedef WXNValSlist<WXNSmrPtr<IWexaValue> > ValueList;

// Deeper nesting than any instance holds; it bounds the reader's stack.
const int MAX_DEPTH = 64;

enum TypeBits : uint8_t { ATOMIC = 1, REFERENCE = 2, ARRAY = 4, CLASS = 8, OBJECT = 16 };

// How an atomic value's content is kept.
enum Scalar { UNSIGNED, SIGNED, BOOLEAN, REAL32, REAL64, TEXT };

struct SharedType {
    const char* name;
    WXNSmrPtr<IWexaType>* type;
    Scalar scalar;
};

const SharedType SHARED_TYPES[] = {
    {"string", &CWexaType::string, TEXT},      {"datetime", &CWexaType::datetime, TEXT},
    {"uint8", &CWexaType::uint8, UNSIGNED},    {"uint16", &CWexaType::uint16, UNSIGNED},
    {"uint32", &CWexaType::uint32, UNSIGNED},  {"uint64", &CWexaType::uint64, UNSIGNED},
    {"sint8", &CWexaType::sint8, SIGNED},      {"sint16", &CWexaType::sint16, SIGNED},
    {"sint32", &CWexaType::sint32, SIGNED},    {"sint64", &CWexaType::sint64, SIGNED},
    {"boolean", &CWexaType::boolean, BOOLEAN}, {"real32", &CWexaType::real32, REAL32},
    {"real64", &CWexaType::real64, REAL64},    {"char16", &CWexaType::char16, TEXT},
};

// The shared descriptor of an atomic type's name, or null.
const SharedType* sharedType(const WXNString& name)
{
    for (const SharedType& t : SHARED_TYPES)
        if (name.equalsIgnoreCase(t.name))
            return &t;
    return nullptr;
}

uint8_t bitsOf(const IWexaType& type)
{
    return static_cast<uint8_t>((type.isAtomic() ? ATOMIC : 0) | (type.isReference() ? REFERENCE : 0) |
                                (type.isArray() ? ARRAY : 0) | (type.isClass() ? CLASS : 0) |
                                (type.isObject() ? OBJECT : 0));
}

WXNSmrPtr<IWexaType> typeOf(const WXNString& name, uint8_t bits)
{
    if (bits == ATOMIC) {
        if (const SharedType* shared = sharedType(name))
            return *shared->type;
    }
    return WXNSmrPtr<IWexaType>(new CWexaType(name, (bits & ATOMIC) != 0, (bits & REFERENCE) != 0,
                                              (bits & ARRAY) != 0, (bits & CLASS) != 0,
                                              (bits & OBJECT) != 0));
}

// A number type's width in bits.
unsigned widthOf(const SharedType& shared)
{
    const WXNSmrPtr<IWexaType>* t = shared.type;
    if (t == &CWexaType::uint8 || t == &CWexaType::sint8)
        return 8;
    if (t == &CWexaType::uint16 || t == &CWexaType::sint16)
        return 16;
    if (t == &CWexaType::uint32 || t == &CWexaType::sint32)
        return 32;
    return 64;
}

// A number held as its type's width holds it, typed as written.
WXNSmrPtr<IWexaValue> numberValue(uint64_t bits, const SharedType& shared,
                                  const WXNSmrPtr<IWexaType>& type)
{
    const int64_t n = static_cast<int64_t>(bits);
    switch (widthOf(shared) + (shared.scalar == SIGNED ? 1 : 0)) {
    case 8:
        return new CWexaValue(static_cast<unsigned char>(bits), type);
    case 9:
        return new CWexaValue(static_cast<char>(n), type);
    case 16:
        return new CWexaValue(static_cast<unsigned short>(bits), type);
    case 17:
        return new CWexaValue(static_cast<short>(n), type);
    case 32:
        return new CWexaValue(static_cast<unsigned int>(bits), type);
    case 33:
        return new CWexaValue(static_cast<int>(n), type);
    case 64:
        return new CWexaValue(static_cast<WXNuint64>(bits), type);
    default:
        return new CWexaValue(static_cast<WXNsint64>(n), type);
    }
}

// Whether a key's value gives the text a path is named by: an array with
// an element missing does not, so no instance can have it for a key.
bool givesText(const WXNSmrPtr<IWexaValue>& value)
{
    if (value.IsNull() || !value->isAssigned() || !value->getType()->isArray())
        return true;
    const WXNSmrPtr<ValueList> list = value->getArray();
    for (uint64_t i = 0; !list.IsNull() && i < list->entries(); ++i)
        if (list->at(i).IsNull())
            return false;
    return true;
}

bool sameText(const WXNString& a, const WXNString& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a.length() == b.length() && std::memcmp(a.data(), b.data(), a.length()) == 0;
}

template <class T>
T bitCast(uint64_t bits)
{
    T value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

template <class T>
uint64_t bitsOfNumber(T value)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof value);
    return bits;
}

void putNameSpacePath(std::string& out, const WXNSmrPtr<IWexaNameSpacePath>& path)
{
    DeliveryCodec::putU8(out, path.IsNull() ? 0 : 1);
    if (path.IsNull())
        return;
    DeliveryCodec::putText(out, path->getHost());
    DeliveryCodec::putText(out, path->getLocalNameSpacePath());
}

void putValue(std::string& out, const WXNSmrPtr<IWexaValue>& value);

void putInstanceName(std::string& out, const WXNSmrPtr<IWexaInstanceName>& name)
{
    DeliveryCodec::putU8(out, name.IsNull() ? 0 : 1);
    if (name.IsNull())
        return;
    putNameSpacePath(out, name->getNameSpacePath());
    DeliveryCodec::putText(out, name->getClassname());
    const size_t keys = name->getNumberOfKeyProperties();
    DeliveryCodec::putU32(out, static_cast<uint32_t>(keys));
    for (size_t i = 0; i < keys; ++i) {
        WXNSmrPtr<IWexaProperty> key = name->getKeyPropertyAt(i);
        DeliveryCodec::putText(out, key.IsNull() ? WXNString() : key->getName());
        putValue(out, key.IsNull() ? WXNSmrPtr<IWexaValue>() : key->getValue());
    }
}

// A value's content as its type says, with the type it is read back as: a
// reference or an embedded instance is typed as its class, a class comes
// back as its CIM-XML text. False for a value whose content cannot be read
// through its own type: it is kept unassigned.
bool putContent(std::string& out, const IWexaValue& value, const IWexaType& type, WXNString& typeName,
                uint8_t& bits)
{
    if (type.isArray()) {
        const WXNSmrPtr<ValueList> list = value.getArray();
        const uint64_t n = list.IsNull() ? 0 : list->entries();
        DeliveryCodec::putU32(out, static_cast<uint32_t>(n));
        for (uint64_t i = 0; i < n; ++i)
            putValue(out, list->at(i));
        return true;
    }
    if (type.isReference()) {
        const WXNSmrPtr<IWexaInstanceName> reference = value.getReference();
        if (reference.IsNull())
            return false;
        typeName = CWexaType(reference->getClassname(), false, true, false, false, false).getName();
        bits = REFERENCE;
        putInstanceName(out, reference);
        return true;
    }
    if (type.isObject()) {
        const WXNSmrPtr<IWexaObject> embedded = value.getObject();
        if (embedded.IsNull())
            return false;
        typeName = CWexaType(embedded->getClassName(), false, false, false, false, true).getName();
        bits = OBJECT;
        DeliveryCodec::putObject(out, embedded);
        return true;
    }
    if (type.isClass()) {
        const WXNSmrPtr<IWexaClass> cimClass = value.getClass();
        if (cimClass.IsNull())
            return false;
        std::ostringstream text;
        CIMUtil::StreamClass(text, *cimClass, false, false);
        typeName = CWexaType::string->getName();
        bits = ATOMIC;
        DeliveryCodec::putText(out, WXNString(text.str().data(), text.str().size()));
        return true;
    }
    const SharedType* shared = sharedType(type.getName());
    switch (shared == nullptr ? TEXT : shared->scalar) {
    case UNSIGNED:
        DeliveryCodec::putU64(out, value.getAsUInt64());
        break;
    case SIGNED:
        DeliveryCodec::putU64(out, static_cast<uint64_t>(value.getAsInt64()));
        break;
    case BOOLEAN:
        DeliveryCodec::putU8(out, value.getAsBool() ? 1 : 0);
        break;
    case REAL32:
        DeliveryCodec::putU64(out, bitsOfNumber(value.getAsFloat()));
        break;
    case REAL64:
        DeliveryCodec::putU64(out, bitsOfNumber(value.getAsDouble()));
        break;
    case TEXT:
        DeliveryCodec::putText(out, value.getAsString());
        break;
    }
    return true;
}

void putValue(std::string& out, const WXNSmrPtr<IWexaValue>& value)
{
    const WXNSmrPtr<IWexaType> type = value.IsNull() ? WXNSmrPtr<IWexaType>() : value->getType();
    DeliveryCodec::putU8(out, type.IsNull() ? 0 : 1);
    if (type.IsNull())
        return;
    WXNString typeName = type->getName();
    uint8_t bits = bitsOf(*type);
    std::string content;
    bool assigned = value->isAssigned();
    if (assigned) {
        try {
            assigned = putContent(content, *value, *type, typeName, bits);
        } catch (const std::exception&) {
            assigned = false;
        } catch (...) {
            assigned = false;
        }
    }
    if (!assigned) {
        typeName = type->getName();
        bits = bitsOf(*type);
    }
    DeliveryCodec::putText(out, typeName);
    DeliveryCodec::putU8(out, bits);
    DeliveryCodec::putU8(out, assigned ? 1 : 0);
    if (assigned)
        out += content;
}

// Names as an instance tells them apart (in any case), sorted to be
// looked up: instances of thousands of keys cost no more than their size.
class Names {
public:
    void add(const WXNString& name)
    {
        if (!name.isNull())
            _names.emplace_back(name.data(), name.length());
    }
    void addAll(const WXNSmrPtr<PropertyList>& list)
    {
        if (list.IsNull())
            return;
        WXNValSlistIterator<WXNSmrPtr<IWexaProperty> > it(*list);
        while (++it)
            if (!it.key().IsNull())
                add(it.key()->getName());
    }
    void sort() { std::sort(_names.begin(), _names.end(), less); }
    bool empty() const { return _names.empty(); }
    bool has(const WXNString& name) const
    {
        return !name.isNull() && std::binary_search(_names.begin(), _names.end(),
                                                    std::string(name.data(), name.length()), less);
    }

private:
    static bool less(const std::string& a, const std::string& b)
    {
        return strcasecmp(a.c_str(), b.c_str()) < 0;
    }
    std::vector<std::string> _names;
};

}  // namespace

void DeliveryCodec::putU8(std::string& out, uint8_t value)
{
    out.push_back(static_cast<char>(value));
}

void DeliveryCodec::putU32(std::string& out, uint32_t value)
{
    char bytes[4];
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>((value >> (8 * i)) & 0xff);
    out.append(bytes, sizeof bytes);
}

void DeliveryCodec::putU64(std::string& out, uint64_t value)
{
    char bytes[8];
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<char>((value >> (8 * i)) & 0xff);
    out.append(bytes, sizeof bytes);
}

void DeliveryCodec::putText(std::string& out, const WXNString& text)
{
    putU8(out, text.isNull() ? 0 : 1);
    if (text.isNull())
        return;
    putU32(out, static_cast<uint32_t>(text.length()));
    out.append(text.data(), text.length());
}

void DeliveryCodec::putObject(std::string& out, const WXNSmrPtr<IWexaObject>& object)
{
    putU8(out, object.IsNull() ? 0 : 1);
    if (object.IsNull())
        return;
    const WXNSmrPtr<IWexaInstanceName> name = object->getInstanceName();
    putNameSpacePath(out, name.IsNull() ? WXNSmrPtr<IWexaNameSpacePath>() : name->getNameSpacePath());
    putText(out, object->getClassName());
    const WXNSmrPtr<PropertyList> keys =
        name.IsNull() ? WXNSmrPtr<PropertyList>() : name->getKeyProperties();
    const size_t n = object->getNumberOfProperties(true);
    std::vector<WXNSmrPtr<IWexaProperty> > properties;
    properties.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        WXNSmrPtr<IWexaProperty> property = object->getPropertyAt(i, true);
        if (!property.IsNull())
            properties.push_back(property);
    }
    // Keys of the path that no property holds: the path is rebuilt from the
    // properties marked as keys.
    Names pathKeys;
    pathKeys.addAll(keys);
    pathKeys.sort();
    std::vector<WXNSmrPtr<IWexaProperty> > pathOnly;
    if (!pathKeys.empty()) {
        Names held;
        for (const WXNSmrPtr<IWexaProperty>& p : properties)
            held.add(p->getName());
        held.sort();
        WXNValSlistIterator<WXNSmrPtr<IWexaProperty> > it(*keys);
        while (++it)
            if (!it.key().IsNull() && !it.key()->getName().isNull() && !held.has(it.key()->getName()))
                pathOnly.push_back(it.key());
    }
    // A property that is no key beside a key of its name (an instance holds
    // the two apart) would read back as a second key: the key stands for it.
    Names flaggedKeys;
    for (const WXNSmrPtr<IWexaProperty>& p : properties)
        if (p->isKey())
            flaggedKeys.add(p->getName());
    flaggedKeys.sort();
    std::vector<WXNSmrPtr<IWexaProperty> > written;
    written.reserve(properties.size());
    for (const WXNSmrPtr<IWexaProperty>& p : properties)
        if (p->isKey() || !flaggedKeys.has(p->getName()))
            written.push_back(p);
    putU32(out, static_cast<uint32_t>(written.size() + pathOnly.size()));
    for (const WXNSmrPtr<IWexaProperty>& p : written) {
        putText(out, p->getName());
        putU8(out, p->isKey() || pathKeys.has(p->getName()) ? 1 : 0);
        putValue(out, p->getValue());
    }
    for (const WXNSmrPtr<IWexaProperty>& p : pathOnly) {
        putText(out, p->getName());
        putU8(out, 1);
        putValue(out, p->getValue());
    }
}

bool DeliveryCodec::Reader::bytes(const char*& start, size_t n)
{
    if (_size - _at < n)
        return false;
    start = _data + _at;
    _at += n;
    return true;
}

bool DeliveryCodec::Reader::u8(uint8_t& value)
{
    const char* p = nullptr;
    if (!bytes(p, 1))
        return false;
    value = static_cast<uint8_t>(*p);
    return true;
}

bool DeliveryCodec::Reader::number(uint64_t& value, size_t size)
{
    const char* p = nullptr;
    if (!bytes(p, size))
        return false;
    value = 0;
    for (size_t i = 0; i < size; ++i)
        value |= static_cast<uint64_t>(static_cast<unsigned char>(p[i])) << (8 * i);
    return true;
}

bool DeliveryCodec::Reader::u32(uint32_t& value)
{
    uint64_t wide = 0;
    if (!number(wide, 4))
        return false;
    value = static_cast<uint32_t>(wide);
    return true;
}

bool DeliveryCodec::Reader::u64(uint64_t& value)
{
    return number(value, 8);
}

bool DeliveryCodec::Reader::text(WXNString& text)
{
    uint8_t present = 0;
    if (!u8(present) || present > 1)
        return false;
    if (present == 0) {
        text = WXNString();
        return true;
    }
    // An empty text is null to its holder, and written as null.
    uint32_t length = 0;
    const char* p = nullptr;
    if (!u32(length) || length == 0 || !bytes(p, length))
        return false;
    text = WXNString(p, length);
    return true;
}

// The names of a path, a class, a property or a type, and the texts of
// values: the writer writes none with a NUL inside, as names and values
// end there when they are asked for their text.
bool DeliveryCodec::Reader::textWithoutNul(WXNString& text)
{
    return this->text(text) &&
           (text.isNull() || std::memchr(text.data(), '\0', text.length()) == nullptr);
}

// Every element takes at least one byte: a count beyond the bytes left
// cannot be whole.
bool DeliveryCodec::Reader::count(uint32_t& n)
{
    return u32(n) && n <= _size - _at;
}

bool DeliveryCodec::Reader::object(WXNSmrPtr<IWexaObject>& object)
{
    // What the bytes make may refuse to be made (a key whose text cannot be
    // given): damage as well, never an exception into the delivery.
    try {
        return objectAt(object, 0);
    } catch (...) {
        object = WXNSmrPtr<IWexaObject>();
        return false;
    }
}

// What an object and an instance name begin with: whether there is one,
// its namespace path, its class and how many properties or keys follow.
bool DeliveryCodec::Reader::head(int depth, bool& present, WXNSmrPtr<IWexaNameSpacePath>& path,
                                 WXNString& className, uint32_t& n)
{
    uint8_t flag = 0;
    if (depth > MAX_DEPTH || !u8(flag) || flag > 1)
        return false;
    present = flag == 1;
    if (!present)
        return true;
    uint8_t hasPath = 0;
    WXNString host;
    WXNString nameSpace;
    if (!u8(hasPath) || hasPath > 1 ||
        (hasPath == 1 && (!textWithoutNul(host) || !textWithoutNul(nameSpace))))
        return false;
    if (hasPath == 1) {
        path = new CWexaNameSpacePath(host, nameSpace);
        // A path gives its namespace back in its own form ("root/x" of
        // "/root//x"): the writer writes only that form.
        if (!sameText(path->getHost(), host) || !sameText(path->getLocalNameSpacePath(), nameSpace))
            return false;
    }
    return textWithoutNul(className) && count(n);
}

bool DeliveryCodec::Reader::objectAt(WXNSmrPtr<IWexaObject>& object, int depth)
{
    object = WXNSmrPtr<IWexaObject>();
    bool present = false;
    WXNSmrPtr<IWexaNameSpacePath> path;
    WXNString className;
    uint32_t n = 0;
    if (!head(depth, present, path, className, n))
        return false;
    if (!present)
        return true;
    WXNSmrPtr<PropertyList> properties(new PropertyList);
    for (uint32_t i = 0; i < n; ++i) {
        WXNString propertyName;
        uint8_t isKey = 0;
        WXNSmrPtr<IWexaValue> v;
        if (!textWithoutNul(propertyName) || propertyName.isNull() || !u8(isKey) || isKey > 1 ||
            !value(v, depth + 1) || (isKey == 1 && !givesText(v)))
            return false;
        properties->append(WXNSmrPtr<IWexaProperty>(new CWexaProperty(propertyName, v, isKey == 1)));
    }
    object = WXNSmrPtr<IWexaObject>(new CWexaObject(path, className, WXNString(), properties));
    // An instance holds a name once, and the writer writes no property
    // beside a key of its name.
    if (object->getNumberOfProperties(true) != n)
        return false;
    Names keys;
    keys.addAll(object->getInstanceName()->getKeyProperties());
    keys.sort();
    for (size_t i = 0; !keys.empty() && i < n; ++i) {
        const WXNSmrPtr<IWexaProperty> p = object->getPropertyAt(i, true);
        if (!p->isKey() && keys.has(p->getName()))
            return false;
    }
    return true;
}

bool DeliveryCodec::Reader::instanceName(WXNSmrPtr<IWexaInstanceName>& reference, int depth)
{
    reference = WXNSmrPtr<IWexaInstanceName>();
    bool present = false;
    WXNSmrPtr<IWexaNameSpacePath> path;
    WXNString className;
    uint32_t n = 0;
    if (!head(depth, present, path, className, n))
        return false;
    if (!present)
        return true;
    WXNSmrPtr<PropertyList> keys(new PropertyList);
    for (uint32_t i = 0; i < n; ++i) {
        WXNString keyName;
        WXNSmrPtr<IWexaValue> v;
        if (!textWithoutNul(keyName) || !value(v, depth + 1) || !givesText(v))
            return false;
        keys->append(WXNSmrPtr<IWexaProperty>(new CWexaProperty(keyName, v, true)));
    }
    reference = WXNSmrPtr<IWexaInstanceName>(new CWexaInstanceName(className, keys, path));
    return true;
}

bool DeliveryCodec::Reader::value(WXNSmrPtr<IWexaValue>& v, int depth)
{
    uint8_t present = 0;
    if (depth > MAX_DEPTH || !u8(present) || present > 1)
        return false;
    v = WXNSmrPtr<IWexaValue>();
    if (present == 0)
        return true;
    WXNString typeName;
    uint8_t bits = 0;
    uint8_t assigned = 0;
    if (!textWithoutNul(typeName) || !u8(bits) || bits > 31 || !u8(assigned) || assigned > 1)
        return false;
    const WXNSmrPtr<IWexaType> type = typeOf(typeName, bits);
    if (assigned == 0)
        v = new CWexaValue(type);
    else if (!content(v, type, depth))
        return false;
    // The type comes back as it was written: one written otherwise (a name
    // in other letters, a reference or an embedded instance typed as some
    // other class) was damaged.
    const WXNSmrPtr<IWexaType> made = v->getType();
    return !made.IsNull() && sameText(made->getName(), typeName) && bitsOf(*made) == bits;
}

bool DeliveryCodec::Reader::content(WXNSmrPtr<IWexaValue>& v, const WXNSmrPtr<IWexaType>& type,
                                    int depth)
{
    if (type->isArray()) {
        uint32_t n = 0;
        if (!count(n))
            return false;
        WXNSmrPtr<ValueList> list(new ValueList);
        for (uint32_t i = 0; i < n; ++i) {
            WXNSmrPtr<IWexaValue> element;
            if (!value(element, depth + 1))
                return false;
            list->append(element);
        }
        v = new CWexaValue(list, type);
        return true;
    }
    if (type->isReference()) {
        WXNSmrPtr<IWexaInstanceName> reference;
        if (!instanceName(reference, depth + 1) || reference.IsNull())
            return false;
        v = new CWexaValue(reference);
        return true;
    }
    if (type->isObject()) {
        WXNSmrPtr<IWexaObject> embedded;
        if (!objectAt(embedded, depth + 1) || embedded.IsNull())
            return false;
        v = new CWexaValue(embedded);
        return true;
    }
    // A class is written as its text.
    if (type->isClass())
        return false;
    const size_t start = _at;
    const SharedType* shared = sharedType(type->getName());
    uint64_t number = 0;
    uint8_t flag = 0;
    WXNString scalarText;
    switch (shared == nullptr ? TEXT : shared->scalar) {
    case UNSIGNED:
    case SIGNED:
        if (!u64(number))
            return false;
        v = numberValue(number, *shared, type);
        break;
    case BOOLEAN:
        if (!u8(flag))
            return false;
        v = new CWexaValue(flag == 1, type);
        break;
    case REAL32:
        if (!u64(number))
            return false;
        v = new CWexaValue(bitCast<float>(static_cast<uint32_t>(number)), type);
        break;
    case REAL64:
        if (!u64(number))
            return false;
        v = new CWexaValue(bitCast<double>(number), type);
        break;
    case TEXT:
        if (!text(scalarText))
            return false;
        v = new CWexaValue(scalarText, type);
        break;
    }
    // A scalar is what the writer writes for it, or damage: a number past
    // its type's width, a text the value would not give back.
    std::string again;
    WXNString typeName;
    uint8_t bits = 0;
    try {
        return putContent(again, *v, *type, typeName, bits) &&
               again.compare(0, std::string::npos, _data + start, _at - start) == 0;
    } catch (...) {
        return false;
    }
}

}  // namespace qumo
