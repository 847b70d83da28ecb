#include "DeliveryCodec.h"

#include <cstring>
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

// A value's content as its type says; a value whose content cannot be read
// through its own type is kept unassigned.
void putContent(std::string& out, const IWexaValue& value, const IWexaType& type)
{
    if (type.isArray()) {
        const WXNSmrPtr<ValueList> list = value.getArray();
        const uint64_t n = list.IsNull() ? 0 : list->entries();
        DeliveryCodec::putU32(out, static_cast<uint32_t>(n));
        for (uint64_t i = 0; i < n; ++i)
            putValue(out, list->at(i));
        return;
    }
    if (type.isReference()) {
        putInstanceName(out, value.getReference());
        return;
    }
    if (type.isObject()) {
        DeliveryCodec::putObject(out, value.getObject());
        return;
    }
    if (type.isClass()) {
        WXNSmrPtr<IWexaClass> cimClass = value.getClass();
        std::ostringstream text;
        if (!cimClass.IsNull())
            CIMUtil::StreamClass(text, *cimClass, false, false);
        DeliveryCodec::putText(out, WXNString(text.str().data(), text.str().size()));
        return;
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
}

void putValue(std::string& out, const WXNSmrPtr<IWexaValue>& value)
{
    const WXNSmrPtr<IWexaType> type = value.IsNull() ? WXNSmrPtr<IWexaType>() : value->getType();
    DeliveryCodec::putU8(out, type.IsNull() ? 0 : 1);
    if (type.IsNull())
        return;
    DeliveryCodec::putText(out, type->getName());
    DeliveryCodec::putU8(out, bitsOf(*type));
    std::string content;
    bool assigned = value->isAssigned();
    if (assigned) {
        try {
            putContent(content, *value, *type);
        } catch (const std::exception&) {
            assigned = false;
        } catch (...) {
            assigned = false;
        }
    }
    DeliveryCodec::putU8(out, assigned ? 1 : 0);
    if (assigned)
        out += content;
}

bool namedIn(const WXNSmrPtr<PropertyList>& keys, const WXNString& name)
{
    if (keys.IsNull())
        return false;
    WXNValSlistIterator<WXNSmrPtr<IWexaProperty> > it(*keys);
    while (++it)
        if (!it.key().IsNull() && it.key()->getName().equalsIgnoreCase(name))
            return true;
    return false;
}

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
    std::vector<WXNSmrPtr<IWexaProperty> > pathOnly;
    if (!keys.IsNull()) {
        WXNValSlistIterator<WXNSmrPtr<IWexaProperty> > it(*keys);
        while (++it) {
            if (it.key().IsNull())
                continue;
            bool held = false;
            for (const WXNSmrPtr<IWexaProperty>& p : properties)
                held = held || p->getName().equalsIgnoreCase(it.key()->getName());
            if (!held)
                pathOnly.push_back(it.key());
        }
    }
    putU32(out, static_cast<uint32_t>(properties.size() + pathOnly.size()));
    for (const WXNSmrPtr<IWexaProperty>& p : properties) {
        putText(out, p->getName());
        putU8(out, p->isKey() || namedIn(keys, p->getName()) ? 1 : 0);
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
    uint32_t length = 0;
    const char* p = nullptr;
    if (!u32(length) || !bytes(p, length))
        return false;
    text = WXNString(p, length);
    return true;
}

// Every element takes at least one byte: a count beyond the bytes left
// cannot be whole.
bool DeliveryCodec::Reader::count(uint32_t& n)
{
    return u32(n) && n <= _size - _at;
}

bool DeliveryCodec::Reader::object(WXNSmrPtr<IWexaObject>& object)
{
    return objectAt(object, 0);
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
    if (!u8(hasPath) || hasPath > 1 || (hasPath == 1 && (!text(host) || !text(nameSpace))))
        return false;
    if (hasPath == 1)
        path = new CWexaNameSpacePath(host, nameSpace);
    return text(className) && count(n);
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
        WXNString name;
        uint8_t isKey = 0;
        WXNSmrPtr<IWexaValue> v;
        if (!text(name) || !u8(isKey) || isKey > 1 || !value(v, depth + 1))
            return false;
        properties->append(WXNSmrPtr<IWexaProperty>(new CWexaProperty(name, v, isKey == 1)));
    }
    object = WXNSmrPtr<IWexaObject>(new CWexaObject(path, className, WXNString(), properties));
    return true;
}

bool DeliveryCodec::Reader::instanceName(WXNSmrPtr<IWexaInstanceName>& name, int depth)
{
    name = WXNSmrPtr<IWexaInstanceName>();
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
        if (!text(keyName) || !value(v, depth + 1))
            return false;
        keys->append(WXNSmrPtr<IWexaProperty>(new CWexaProperty(keyName, v, true)));
    }
    name = WXNSmrPtr<IWexaInstanceName>(new CWexaInstanceName(className, keys, path));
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
    if (!text(typeName) || !u8(bits) || bits > 31 || !u8(assigned) || assigned > 1)
        return false;
    const WXNSmrPtr<IWexaType> type = typeOf(typeName, bits);
    if (assigned == 0) {
        v = new CWexaValue(type);
        return true;
    }
    if ((bits & ARRAY) != 0) {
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
    if ((bits & REFERENCE) != 0) {
        WXNSmrPtr<IWexaInstanceName> reference;
        if (!instanceName(reference, depth + 1))
            return false;
        v = reference.IsNull() ? new CWexaValue(type) : new CWexaValue(reference);
        return true;
    }
    if ((bits & OBJECT) != 0) {
        WXNSmrPtr<IWexaObject> embedded;
        if (!objectAt(embedded, depth + 1))
            return false;
        v = embedded.IsNull() ? new CWexaValue(type) : new CWexaValue(embedded);
        return true;
    }
    if ((bits & CLASS) != 0) {
        WXNString classText;
        if (!text(classText))
            return false;
        v = new CWexaValue(classText, CWexaType::string);
        return true;
    }
    const SharedType* shared = sharedType(typeName);
    uint64_t number = 0;
    uint8_t flag = 0;
    WXNString scalarText;
    switch (shared == nullptr ? TEXT : shared->scalar) {
    case UNSIGNED:
        if (!u64(number))
            return false;
        if (type.Get() == CWexaType::uint8.Get())
            v = new CWexaValue(static_cast<unsigned char>(number), type);
        else if (type.Get() == CWexaType::uint16.Get())
            v = new CWexaValue(static_cast<unsigned short>(number), type);
        else if (type.Get() == CWexaType::uint32.Get())
            v = new CWexaValue(static_cast<unsigned int>(number), type);
        else
            v = new CWexaValue(static_cast<WXNuint64>(number), type);
        return true;
    case SIGNED:
        if (!u64(number))
            return false;
        if (type.Get() == CWexaType::sint8.Get())
            v = new CWexaValue(static_cast<char>(static_cast<int64_t>(number)), type);
        else if (type.Get() == CWexaType::sint16.Get())
            v = new CWexaValue(static_cast<short>(static_cast<int64_t>(number)), type);
        else if (type.Get() == CWexaType::sint32.Get())
            v = new CWexaValue(static_cast<int>(static_cast<int64_t>(number)), type);
        else
            v = new CWexaValue(static_cast<WXNsint64>(number), type);
        return true;
    case BOOLEAN:
        if (!u8(flag) || flag > 1)
            return false;
        v = new CWexaValue(flag == 1, type);
        return true;
    case REAL32:
        if (!u64(number))
            return false;
        v = new CWexaValue(bitCast<float>(number), type);
        return true;
    case REAL64:
        if (!u64(number))
            return false;
        v = new CWexaValue(bitCast<double>(number), type);
        return true;
    case TEXT:
        if (!text(scalarText))
            return false;
        v = new CWexaValue(scalarText, type);
        return true;
    }
    return false;
}

}  // namespace qumo
