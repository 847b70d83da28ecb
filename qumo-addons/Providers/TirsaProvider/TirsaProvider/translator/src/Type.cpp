#include "translator/Type.h"

#include <cctype>

#include "CWexaType.h"
#include "translator/Exception.h"

namespace qumo::provider::tirsa::translator::C {

namespace {

namespace api = com::vantor::pelk::tirsa::api;
typedef api::Type T;

// Every code the bridge maps, in the order of the server's type list.
const Type::Code MAPPED[] = {
    T::TYPE_VOID,   T::TYPE_BOOLEAN, T::TYPE_UINT8,  T::TYPE_SINT8,  T::TYPE_UINT16, T::TYPE_SINT16,
    T::TYPE_UINT32, T::TYPE_SINT32,  T::TYPE_UINT64, T::TYPE_SINT64, T::TYPE_REAL32, T::TYPE_REAL64,
    T::TYPE_STRING, T::TYPE_CHAR16,  T::TYPE_REFERENCE, Type::OBJECT, T::TYPE_DATETIME,
};

std::string serverName(Type::Code code)
{
    if (code == Type::OBJECT)
        return "object";
    std::string name(T::typeName(code));
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

Type::Map buildMap()
{
    Type::Map m;
    for (Type::Code code : MAPPED) {
        const std::string name = serverName(code);
        m.byName.emplace(name, code);
        m.byCode.emplace(static_cast<unsigned>(code), WXNString(name.c_str()));
    }
    return m;
}

// Descriptors never change, so one per code serves every value of the
// process instead of a new one per value.
class Descriptors {
public:
    Descriptors()
    {
        for (Type::Code code : MAPPED) {
            set(code, false);
            set(code, true);
        }
    }
    const WXNSmrPtr<IWexaType>& get(Type::Code code) const { return table[code]; }

private:
    void set(Type::Code element, bool array)
    {
        const WXNString& name = Type::find(element);
        const bool reference = element == T::TYPE_REFERENCE;
        const bool object = element == Type::OBJECT;
        const Type::Code code = array ? T::arrayType(element) : element;
        table[code] = new CWexaType(object ? WXNString("instance") : name,
                                    !reference && !object, reference, array, false, object);
    }

    WXNSmrPtr<IWexaType> table[256];
};

const Descriptors& descriptors()
{
    static const Descriptors d;
    return d;
}

}  // namespace

const Type::Map& Type::map = Type::mapInit();

const Type::Map& Type::mapInit()
{
    static const Map m = buildMap();
    return m;
}

Type::Code Type::find(const std::string& name)
{
    const Map& m = mapInit();
    const auto it = m.byName.find(name);
    if (it == m.byName.end())
        Exception::raise(name, api::ERROR_FAMILY_NOT_FOUND, Exception::Internal);
    return it->second;
}

const WXNString& Type::find(Code code)
{
    const Map& m = mapInit();
    const auto it = m.byCode.find(static_cast<unsigned>(T::baseType(code)));
    if (it == m.byCode.end())
        Exception::raise(T::typeName(code), api::ERROR_FAMILY_NOT_FOUND, Exception::Internal);
    return it->second;
}

Type::Code Type::n2f(const IWexaType& type)
{
    Code code;
    if (type.isReference()) {
        code = T::TYPE_REFERENCE;
    } else if (type.isObject()) {
        code = OBJECT;
    } else {
        const WXNString name = type.getName();
        code = name.isNull() ? T::TYPE_STRING : find(std::string(name.data(), name.length()));
    }
    return type.isArray() ? T::arrayType(code) : code;
}

Type::Code Type::n2f(const WXNSmrPtr<IWexaType>& type)
{
    return type.IsNull() ? T::TYPE_STRING : n2f(*type);
}

WXNSmrPtr<IWexaType> Type::f2n(Code code)
{
    const WXNSmrPtr<IWexaType>& d = descriptors().get(code);
    if (d.IsNull())
        find(code);  // raises for a code outside the map
    return d;
}

}  // namespace qumo::provider::tirsa::translator::C
