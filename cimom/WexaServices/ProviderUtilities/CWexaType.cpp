#include "CWexaType.h"

#include <climits>
#include <cstring>

#include "WXNBoundsException.h"

const WXNuint32 CWexaType::Atomic = 1;
const WXNuint32 CWexaType::Reference = 2;
const WXNuint32 CWexaType::Array = 4;
const WXNuint32 CWexaType::Class = 8;
const WXNuint32 CWexaType::Object = 16;

namespace {
IWexaType* scalarType(const char* name)
{
    return new CWexaType(WXNString(name), true, false, false, false, false);
}
}  // namespace

// Built in this order while the library loads; holders keep them alive past
// their release at exit.
WXNSmrPtr<IWexaType> CWexaType::uint32(scalarType("uint32"));
WXNSmrPtr<IWexaType> CWexaType::sint32(scalarType("sint32"));
WXNSmrPtr<IWexaType> CWexaType::string(scalarType("string"));
WXNSmrPtr<IWexaType> CWexaType::boolean(scalarType("boolean"));
WXNSmrPtr<IWexaType> CWexaType::real64(scalarType("real64"));
WXNSmrPtr<IWexaType> CWexaType::real32(scalarType("real32"));
WXNSmrPtr<IWexaType> CWexaType::uint64(scalarType("uint64"));
WXNSmrPtr<IWexaType> CWexaType::sint64(scalarType("sint64"));
WXNSmrPtr<IWexaType> CWexaType::datetime(scalarType("datetime"));
WXNSmrPtr<IWexaType> CWexaType::uint16(scalarType("uint16"));
WXNSmrPtr<IWexaType> CWexaType::sint16(scalarType("sint16"));
WXNSmrPtr<IWexaType> CWexaType::uint8(scalarType("uint8"));
WXNSmrPtr<IWexaType> CWexaType::sint8(scalarType("sint8"));
WXNSmrPtr<IWexaType> CWexaType::char16(scalarType("char16"));

CWexaType::CWexaType(const WXNString& name, bool isAtomic, bool isReference, bool isArray,
                     bool isClass, bool isObject)
    : _name(nullptr), _attributes(0)
{
    copyName(name.data(), name.length());
    if (isAtomic)
        _attributes |= Atomic;
    if (isReference)
        _attributes |= Reference;
    if (isArray)
        _attributes |= Array;
    if (isClass)
        _attributes |= Class;
    if (isObject)
        _attributes |= Object;
}

CWexaType::CWexaType(const CWexaType& rhs) : IWexaType(), _name(nullptr), _attributes(rhs._attributes)
{
    size_t length = strlen(rhs._name);
    if (length > UINT_MAX - 1)
        throw WXNBoundsException("CWexaType", "strlen(rhs._name) > UINT_MAX - 1", 0);
    copyName(rhs._name, length);
}

CWexaType::CWexaType(const IWexaType& rhs) : IWexaType(), _name(nullptr), _attributes(0)
{
    WXNString name = rhs.getName();
    if (name.length() > UINT_MAX - 1)
        throw WXNBoundsException("CWexaType", "rhs.getName().length() > UINT_MAX - 1", 0);
    copyName(name.data(), name.length());
    if (rhs.isAtomic())
        _attributes |= Atomic;
    if (rhs.isReference())
        _attributes |= Reference;
    if (rhs.isArray())
        _attributes |= Array;
    if (rhs.isClass())
        _attributes |= Class;
    if (rhs.isObject())
        _attributes |= Object;
}

CWexaType::~CWexaType() { delete[] _name; }

void CWexaType::copyName(const char* name, size_t length)
{
    _name = new char[length + 1];
    if (length > 0)
        memcpy(_name, name, length);
    _name[length] = '\0';
}

WXNString CWexaType::getName() const { return WXNString(_name); }

bool CWexaType::isAtomic() const { return (_attributes & Atomic) != 0; }

bool CWexaType::isReference() const { return (_attributes & Reference) != 0; }

bool CWexaType::isArray() const { return (_attributes & Array) != 0; }

bool CWexaType::isClass() const { return (_attributes & Class) != 0; }

bool CWexaType::isObject() const { return (_attributes & Object) != 0; }
