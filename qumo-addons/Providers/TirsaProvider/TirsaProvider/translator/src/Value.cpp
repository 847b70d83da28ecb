#include "translator/Value.h"

#include "CWexaInstanceName.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "IWexaObject.h"
#include "IWexaProperty.h"
#include "com/vantor/pelk/tirsa/api/DateTime.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/SessionRef.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "translator/EmbeddedInstance.h"
#include "translator/Exception.h"
#include "translator/Instance.h"
#include "translator/InstanceName.h"
#include "translator/Namespace.h"
#include "translator/String.h"
#include "translator/Type.h"
#include "translator/src/Parts.h"
#include "translator/src/SharedName.h"

namespace qumo::provider::tirsa::translator::C {

namespace {

namespace api = com::vantor::pelk::tirsa::api;
typedef api::Type T;
typedef Value::NValue NValue;
typedef Value::NValueList NValueList;

// The array types of values sent to the server, one per element code, made
// once: the flags differ from those of C::Type::f2n (texts and date-times
// are not atomic, embedded objects are named "object").
class ArrayTypes {
public:
    ArrayTypes()
    {
        static const T::TypeE atomic[] = {
            T::TYPE_BOOLEAN, T::TYPE_UINT8,  T::TYPE_SINT8,  T::TYPE_UINT16, T::TYPE_SINT16,
            T::TYPE_UINT32,  T::TYPE_SINT32, T::TYPE_UINT64, T::TYPE_SINT64, T::TYPE_REAL32,
            T::TYPE_REAL64,  T::TYPE_CHAR16};
        for (T::TypeE code : atomic)
            set(code, true, false, false);
        set(T::TYPE_STRING, false, false, false);
        set(T::TYPE_DATETIME, false, false, false);
        set(T::TYPE_REFERENCE, false, true, false);
        set(Type::OBJECT, false, false, true);
    }
    const WXNSmrPtr<IWexaType>& get(T::TypeE element) const { return table[element & 127]; }

private:
    void set(T::TypeE element, bool atomic, bool reference, bool object)
    {
        table[element] = new CWexaType(Type::find(element), atomic, reference, true, false, object);
    }

    WXNSmrPtr<IWexaType> table[128];
};

const ArrayTypes& arrayTypes()
{
    static const ArrayTypes a;
    return a;
}

NValue emptyReference()
{
    return makePart<IWexaValue, CWexaValue>(WXNSmrPtr<IWexaInstanceName>(new CWexaInstanceName(
        WXNString(), WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > >(), WXNSmrPtr<IWexaNameSpacePath>())));
}

NValue reference(const api::Value& value)
{
    const api::InstanceRef instance = value.getReference();
    if (!instance)
        return emptyReference();
    const std::string name = instance->instanceName();
    const api::SessionRef serving = InstanceName::f2f(name, instance->getSession());
    return makePart<IWexaValue, CWexaValue>(InstanceName::f2n(
        name, serving, Namespace::n2n(String::f2n(instance->getNamespace()))));
}

NValue embedded(const api::Value& value)
{
    return makePart<IWexaValue, CWexaValue>(EmbeddedInstance::f2n(value.getReference()));
}

// One assigned scalar of the element code.
NValue scalar(const api::Value& value, T::TypeE element)
{
    // Code 79 is no enumerator of the object layer's codes.
    switch (static_cast<unsigned>(element)) {
    case T::TYPE_BOOLEAN:
        return Value::f2n(value.getBoolean());
    case T::TYPE_UINT8:
        return Value::f2n(static_cast<unsigned char>(value.getUint8()));
    case T::TYPE_SINT8:
        return Value::f2n(static_cast<signed char>(value.getSint8()));
    case T::TYPE_UINT16:
        return Value::f2n(static_cast<unsigned short>(value.getUint16()));
    case T::TYPE_SINT16:
        return Value::f2n(static_cast<short>(value.getSint16()));
    case T::TYPE_UINT32:
        return Value::f2n(static_cast<unsigned int>(value.getUint32()));
    case T::TYPE_SINT32:
        return Value::f2n(static_cast<int>(value.getSint32()));
    case T::TYPE_UINT64:
        return Value::f2n(static_cast<unsigned long long>(value.getUint64()));
    case T::TYPE_SINT64:
        return Value::f2n(static_cast<long long>(value.getSint64()));
    case T::TYPE_REAL32:
        return Value::f2n(value.getReal32());
    case T::TYPE_REAL64:
        return Value::f2n(value.getReal64());
    case T::TYPE_CHAR16:
        return Value::f2n(value.getChar16());
    case T::TYPE_STRING:
        return Value::f2n(value.getString());
    case T::TYPE_DATETIME:
        return Value::f2n(value.getDateTime());
    case T::TYPE_REFERENCE:
        return reference(value);
    case Type::OBJECT:
        return embedded(value);
    default:
        Exception::raise("Missing Type case", api::ERROR_FAMILY_NOT_FOUND, Exception::Internal);
    }
}

// An element the server can take: a reference that names a class, an
// embedded value that holds an object; any other stands as a NULL in its
// place.
bool keep(const NValue& converted, T::TypeE element)
{
    if (element == T::TYPE_REFERENCE) {
        if (converted.IsNull())
            return false;
        const WXNSmrPtr<IWexaInstanceName> name = converted->getReference();
        return !name.IsNull() && !name->getClassname().isNull();
    }
    if (element == Type::OBJECT)
        return !converted.IsNull() && !converted->getObject().IsNull();
    return true;
}

}  // namespace

NValue Value::f2n(const api::Value& value, Code code)
{
    if (code == T::TYPE_UNKNOWN)
        code = value.getType().getType();
    if (!value.isAssigned())
        return makePart<IWexaValue, CWexaValue>(Type::f2n(code));
    const T::TypeE element = T::baseType(code);
    Type::find(element);  // an element code outside the map fails here
    if (!value.isArray())
        return scalar(value, element);
    switch (static_cast<unsigned>(element)) {
    case T::TYPE_BOOLEAN: case T::TYPE_UINT8: case T::TYPE_SINT8: case T::TYPE_UINT16:
    case T::TYPE_SINT16: case T::TYPE_UINT32: case T::TYPE_SINT32: case T::TYPE_UINT64:
    case T::TYPE_SINT64: case T::TYPE_REAL32: case T::TYPE_REAL64: case T::TYPE_CHAR16:
    case T::TYPE_STRING: case T::TYPE_DATETIME: case T::TYPE_REFERENCE: case Type::OBJECT:
        break;
    default:
        Exception::raise("Missing Type case", api::ERROR_FAMILY_NOT_FOUND, Exception::Internal);
    }
    WXNSmrPtr<NValueList> list(new NValueList);
    // Every element keeps its place: a NULL stays one.
    const WXNSmrPtr<IWexaType> nullType = Type::f2n(element);
    for (const api::Value& e : value.getArray()) {
        NValue converted = e.isAssigned() ? scalar(e, element) : NValue();
        if (e.isAssigned() && keep(converted, element))
            list->append(std::move(converted));
        else
            list->append(makePart<IWexaValue, CWexaValue>(nullType));
    }
    return makePart<IWexaValue, CWexaValue>(list, arrayTypes().get(element));
}

NValue Value::f2n(bool v) { return makePart<IWexaValue, CWexaValue>(v, CWexaType::boolean); }
NValue Value::f2n(unsigned char v) { return makePart<IWexaValue, CWexaValue>(v, CWexaType::uint8); }
NValue Value::f2n(signed char v)
{
    return makePart<IWexaValue, CWexaValue>(static_cast<char>(v), CWexaType::sint8);
}
NValue Value::f2n(short v) { return makePart<IWexaValue, CWexaValue>(v, CWexaType::sint16); }
NValue Value::f2n(unsigned short v) { return makePart<IWexaValue, CWexaValue>(v, CWexaType::uint16); }
NValue Value::f2n(api::char16 v)
{
    return makePart<IWexaValue, CWexaValue>(static_cast<unsigned short>(v.val), CWexaType::uint16);
}
NValue Value::f2n(int v) { return makePart<IWexaValue, CWexaValue>(v, CWexaType::sint32); }
NValue Value::f2n(unsigned int v) { return makePart<IWexaValue, CWexaValue>(v, CWexaType::uint32); }
NValue Value::f2n(long long v)
{
    return makePart<IWexaValue, CWexaValue>(static_cast<WXNsint64>(v), CWexaType::sint64);
}
NValue Value::f2n(unsigned long long v)
{
    return makePart<IWexaValue, CWexaValue>(static_cast<WXNuint64>(v), CWexaType::uint64);
}
NValue Value::f2n(float v) { return makePart<IWexaValue, CWexaValue>(v, CWexaType::real32); }
NValue Value::f2n(double v) { return makePart<IWexaValue, CWexaValue>(v, CWexaType::real64); }
NValue Value::f2n(const api::DateTime& v)
{
    return makePart<IWexaValue, CWexaValue>(String::f2n(v.toString(v.getUtcOffset())), CWexaType::datetime);
}
NValue Value::f2n(const std::string& v) { return makePart<IWexaValue, CWexaValue>(sharedText(v)); }

NValue Value::f2n(const api::InstanceRef& instance)
{
    return makePart<IWexaValue, CWexaValue>(Instance::f2n(instance));
}

api::Value Value::n2f(const NValue& value, const api::SessionRef& session, const WXNString& ns)
{
    const WXNSmrPtr<IWexaType> type = value.IsNull() ? WXNSmrPtr<IWexaType>() : value->getType();
    Code code = value.IsNull() ? T::TYPE_STRING : Type::n2f(type);
    if (code == Type::OBJECT_ARRAY)
        code = T::TYPE_REFERENCE_ARRAY;
    api::Value result(code);
    if (value.IsNull() || !value->isAssigned())
        return result;
    if (!type.IsNull() && type->isArray()) {
        api::Value::ValueArray& out = result.getArray();
        const WXNSmrPtr<NValueList> list = value->getArray();
        if (list.IsNull())
            return result;
        // Every element keeps its place: a NULL stays one.
        const Code element = T::baseType(code);
        for (WXNValSlistIterator<NValue> it(*list); it();) {
            const NValue& e = it.key();
            if (e.IsNull() || !e->isAssigned()) {
                out.push_back(api::Value(element));
                continue;
            }
            api::Value converted = n2f(e, session, ns);
            out.push_back(converted.isAssigned() ? std::move(converted) : api::Value(element));
        }
        return result;
    }
    api::InstanceRef instance;
    if (code == T::TYPE_REFERENCE)
        instance = Instance::n2f(value->getReference(), session, ns);
    else if (code == Type::OBJECT)
        instance = Instance::n2f(value->getObject(), session, ns, false);
    else
        return api::Value(String::n2f(value->toString()), code);
    return instance ? api::Value(instance, T::TYPE_REFERENCE) : api::Value(T::TYPE_REFERENCE);
}

api::Value Value::n2f(const WXNSmrPtr<WXNValSlist<WXNString> >& list)
{
    api::Value result(T::TYPE_STRING_ARRAY);
    if (list.IsNull() || list->isEmpty())
        return result;
    api::Value::ValueArray& out = result.getArray();
    out.reserve(list->entries());
    const api::SessionRef none;
    for (WXNValSlistIterator<WXNString> it(*list); it();)
        out.push_back(f2f(String::n2f(it.key()), T::TYPE_STRING, none));
    return result;
}

api::Value Value::f2f(const std::string& text, Code code, const api::SessionRef& session)
{
    if (code != T::TYPE_REFERENCE)
        return api::Value(text, code);
    const WXNSmrPtr<IWexaInstanceName> name = InstanceName::n2n(String::f2n(text));
    return api::Value(Instance::n2f(name, session, WXNString()), T::TYPE_REFERENCE);
}

NValue Value::n2n(const NValue& value, const WXNSmrPtr<IWexaType>& target,
                  const api::SessionRef& session)
{
    if (value.IsNull())
        return value;
    const WXNSmrPtr<IWexaType> own = value->getType();
    if (!own.IsNull() && !target.IsNull() && *own == *target)
        return value;
    const Code code = Type::n2f(*target);
    if (target->isArray()) {
        WXNSmrPtr<NValueList> list(new NValueList);
        const WXNSmrPtr<NValueList> source = value->getArray();
        if (!source.IsNull() && !source->isEmpty()) {
            const WXNSmrPtr<IWexaType> element = Type::f2n(T::baseType(code));
            // Every element keeps its place: a NULL stays one.
            for (WXNValSlistIterator<NValue> it(*source); it();) {
                const NValue& e = it.key();
                if (!e.IsNull() && e->isAssigned())
                    list->append(n2n(e, element, session));
                else
                    list->append(makePart<IWexaValue, CWexaValue>(element));
            }
        }
        return makePart<IWexaValue, CWexaValue>(list, target);
    }
    const WXNString text = !own.IsNull() && own->isReference()
                               ? value->getReference()->toFullPathString()
                               : value->getAsString();
    return f2n(f2f(String::n2f(text), code, session), T::TYPE_UNKNOWN);
}

NValue Value::n2n(const WXNSmrPtr<NValueList>& list, const WXNSmrPtr<IWexaType>& type)
{
    return makePart<IWexaValue, CWexaValue>(list, type);
}

NValue Value::n2n(const WXNSmrPtr<IWexaObject>& object) { return makePart<IWexaValue, CWexaValue>(object); }

NValue Value::n2n(const WXNSmrPtr<IWexaInstanceName>& name)
{
    return makePart<IWexaValue, CWexaValue>(name);
}

NValue Value::n2n(const WXNString& text) { return makePart<IWexaValue, CWexaValue>(text); }

}  // namespace qumo::provider::tirsa::translator::C
