// C::Value: CIM values between the server's IWexaValue and the object
// layer's Value, and between server types. Every result is new and whole
// when returned; the server values given are only read. Stateless; safe on
// any thread (sessions are used as their own rules allow).
#ifndef TIRSA_TRANSLATOR_VALUE_H
#define TIRSA_TRANSLATOR_VALUE_H

#include <string>

#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "com/vantor/pelk/tirsa/api/InstanceRef.h"
#include "com/vantor/pelk/tirsa/api/Type.h"

class IWexaInstanceName;
class IWexaObject;
class IWexaType;
class IWexaValue;
template <class T>
class WXNValSlist;

namespace com::vantor::pelk::tirsa::api {
class DateTime;
class SessionRef;
class Value;
}  // namespace com::vantor::pelk::tirsa::api

namespace qumo::provider::tirsa::translator::C {

class Value {
public:
    typedef com::vantor::pelk::tirsa::api::Type::TypeE Code;
    typedef WXNSmrPtr<IWexaValue> NValue;
    typedef WXNValSlist<NValue> NValueList;

    // To the server. Code 81 takes the value's own type.
    static NValue f2n(const com::vantor::pelk::tirsa::api::Value& value, Code code);
    static NValue f2n(bool v);
    static NValue f2n(unsigned char v);
    static NValue f2n(signed char v);
    static NValue f2n(short v);
    static NValue f2n(unsigned short v);
    // Its 16-bit code as a uint16 value: the server has no char16 values.
    static NValue f2n(com::vantor::pelk::tirsa::api::char16 v);
    static NValue f2n(int v);
    static NValue f2n(unsigned int v);
    static NValue f2n(long long v);
    static NValue f2n(unsigned long long v);
    static NValue f2n(float v);
    static NValue f2n(double v);
    static NValue f2n(const com::vantor::pelk::tirsa::api::DateTime& v);
    static NValue f2n(const std::string& v);
    static NValue f2n(const char* v) = delete;
    // The instance as an embedded-object value.
    static NValue f2n(const com::vantor::pelk::tirsa::api::InstanceRef& instance);

    // To the object layer; the session and namespace serve references and
    // embedded objects.
    static com::vantor::pelk::tirsa::api::Value n2f(
        const NValue& value, const com::vantor::pelk::tirsa::api::SessionRef& session,
        const WXNString& ns);
    // A string array; unassigned for a null or empty list.
    static com::vantor::pelk::tirsa::api::Value n2f(const WXNSmrPtr<WXNValSlist<WXNString> >& list);
    // A value of the code from its text; code 75 reads a server instance path.
    static com::vantor::pelk::tirsa::api::Value f2f(
        const std::string& text, Code code, const com::vantor::pelk::tirsa::api::SessionRef& session);

    // Server to server: the value coerced to the target type (the value
    // itself when it already has that type).
    static NValue n2n(const NValue& value, const WXNSmrPtr<IWexaType>& target,
                      const com::vantor::pelk::tirsa::api::SessionRef& session);
    static NValue n2n(const WXNSmrPtr<NValueList>& list, const WXNSmrPtr<IWexaType>& type);
    static NValue n2n(const WXNSmrPtr<IWexaObject>& object);
    static NValue n2n(const WXNSmrPtr<IWexaInstanceName>& name);
    static NValue n2n(const WXNString& text);

    Value() = delete;
};

}  // namespace qumo::provider::tirsa::translator::C

#endif
