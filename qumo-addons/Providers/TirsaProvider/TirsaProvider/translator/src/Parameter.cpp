#include "translator/Parameter.h"

#include "CWexaActualParameter.h"
#include "IWexaInstanceName.h"
#include "WXNCIMParamValue.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/MethodDef.h"
#include "com/vantor/pelk/tirsa/api/Parameter.h"
#include "com/vantor/pelk/tirsa/api/ParameterDef.h"
#include "com/vantor/pelk/tirsa/api/Qualifier.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "translator/EmbeddedInstance.h"
#include "translator/Exception.h"
#include "translator/InstanceName.h"
#include "translator/String.h"
#include "translator/Type.h"
#include "translator/Value.h"
#include "translator/src/Qualifiers.h"

namespace qumo::provider::tirsa::translator::C {

namespace {

namespace api = com::vantor::pelk::tirsa::api;
typedef api::Type T;
typedef WXNSmrPtr<IWexaValue> NValue;

// The session that serves the referenced instance: a reference to no
// instance has none, so the caller's is used.
api::SessionRef referencedSession(const api::Value& value, const api::SessionRef& session)
{
    api::InstanceRef instance;
    if (value.isArray()) {
        const api::Value::ValueArray& elements = value.getArray();
        if (elements.empty())
            return session;
        instance = elements.front().getReference();
    } else {
        instance = value.getReference();
    }
    return instance ? instance->getSession() : session;
}

bool missing(const NValue& value)
{
    if (value.IsNull() || !value->isAssigned())
        return true;
    const WXNSmrPtr<IWexaType> type = value->getType();
    if (type.IsNull())
        return false;
    if (type->isArray())
        return value->getArray().IsNull();
    if (type->isReference()) {
        const WXNSmrPtr<IWexaInstanceName> name = value->getReference();
        return name.IsNull() || name->getClassname().isNull();
    }
    if (type->isObject())
        return value->getObject().IsNull();
    return false;
}

}  // namespace

WXNSmrPtr<IWexaActualParameter> Parameter::f2n(const api::Parameter& parameter,
                                               const api::SessionRef& session)
{
    const std::string& name = parameter.getName();
    const api::Value& value = parameter.getValue();
    T::TypeE code = value.getType().getType();
    const api::ParameterDef& def = parameter.getDefinition();
    NValue converted;
    if (T::baseType(code) == T::TYPE_REFERENCE &&
        (def.findQualifier(qualifiers::embeddedObject()) != nullptr ||
         def.findQualifier(qualifiers::embeddedInstance()) != nullptr)) {
        converted = Value::f2n(value, T::isArray(code) ? Type::OBJECT_ARRAY : Type::OBJECT);
    } else if (T::baseType(code) == T::TYPE_REFERENCE &&
               def.findQualifier(qualifiers::objectRef()) != nullptr) {
        api::Value qualified;
        InstanceNameQualified::f2f(value, qualified, referencedSession(value, session));
        converted = Value::f2n(qualified, qualified.getType().getType());
    } else {
        converted = Value::f2n(value, code);
    }
    if (def.isRequired() && missing(converted))
        Exception::raise("Parameter " + name + " is required but empty",
                         api::ERROR_FAMILY_INVALID_PARAMETER, Exception::Internal);
    return WXNSmrPtr<IWexaActualParameter>(new CWexaActualParameter(String::f2n(name), converted));
}

api::Parameter Parameter::n2f(const WXNSmrPtr<IWexaActualParameter>& parameter,
                              const api::MethodDef& method, const api::InstanceRef& target)
{
    const WXNString& name = parameter->getName();
    const api::ParameterDef& def = method.getParameter(String::n2f(name));
    T::TypeE defined = def.getType().getType();
    NValue value = parameter->getValue();
    if (value.IsNull() || !value->isAssigned())
        return api::Parameter(def, api::Value(defined));

    const api::SessionRef owner = InstanceName::f2f(target->instanceName(), target->getSession());
    const T::TypeE given = Type::n2f(value->getType());
    const std::string ns = target->getNamespace();
    const WXNString nsText = String::f2n(ns);

    if (T::baseType(defined) == T::TYPE_REFERENCE) {
        const api::Qualifier* instanceQ = def.findQualifier(qualifiers::embeddedInstance());
        const bool objectQ =
            instanceQ == nullptr && def.findQualifier(qualifiers::embeddedObject()) != nullptr;
        if (instanceQ != nullptr)
            EmbeddedInstance::verifyQualifier(
                owner, *instanceQ, value, ns,
                target->getClass().getName() + method.getName() + "." + String::n2f(name));
        if (instanceQ != nullptr || objectQ)
            defined = T::isArray(defined) ? Type::OBJECT_ARRAY : Type::OBJECT;
    }

    if (defined != given) {
        if (T::baseType(given) == T::TYPE_STRING && T::baseType(defined) == T::TYPE_REFERENCE) {
            // The caller sent the instance name as text.
            const bool qualified = def.findQualifier(qualifiers::reference()) != nullptr ||
                                   def.findQualifier(qualifiers::objectRef()) != nullptr;
            value = InstanceNameQualified::n2n(value, nsText, qualified);
        } else {
            const WXNCIMParamValue* parsed = dynamic_cast<const WXNCIMParamValue*>(parameter.Get());
            if (parsed == nullptr)
                Exception::raise(
                    "Expected the concrete type of IWexaActualParameter to be WXNCIMParamValue",
                    api::ERROR_FAMILY_FAILED, Exception::Internal);
            if (!parsed->getInternalTypeName().isNull())
                Exception::raise("Parameter type mismatch for parameter " + String::n2f(name),
                                 api::ERROR_FAMILY_TYPE_MISMATCH, Exception::Internal);
            value = Value::n2n(value, Type::f2n(defined), owner);
        }
    }
    return api::Parameter(def, Value::n2f(value, owner, nsText));
}

}  // namespace qumo::provider::tirsa::translator::C
