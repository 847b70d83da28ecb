#include "translator/Class.h"

#include <string>
#include <utility>

#include "CWexaValue.h"
#include "IQualifierDef.h"
#include "IWexaClass.h"
#include "IWexaType.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/MetaSession.h"
#include "com/vantor/pelk/tirsa/api/Qualifier.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "translator/Exception.h"
#include "translator/String.h"
#include "translator/Type.h"
#include "translator/Value.h"

namespace qumo::provider::tirsa::translator::C {

namespace api = com::vantor::pelk::tirsa::api;

namespace {

// A true qualifier value, as the object layer reads one.
bool isTrue(const api::Qualifier* q)
{
    if (q == nullptr || !q->getValue().isAssigned())
        return false;
    return q->getValue().getType().getType() == api::Type::TYPE_BOOLEAN && q->getValue().getBoolean();
}

api::Type::TypeE typeCode(const IWexaType& type)
{
    const unsigned int code = C::Type::n2f(type);
    return static_cast<api::Type::TypeE>(type.isArray() ? code | api::Type::TYPE_ARRAY : code);
}

// Reads the iterator to its end, each element made with the one before as
// its successor: the head is the element read last.
template <class Element, class Ref, class Iterator>
Ref chain(Iterator& it, Ref (*make)(const Element&, Ref, const api::SessionRef&),
          const api::SessionRef& session)
{
    Ref head;
    while (it.get() != nullptr && it->hasNext())
        head = make(it->next(), std::move(head), session);
    return head;
}

}  // namespace

Qualifier::D::D(std::unique_ptr<const api::meta::QualifierDef> definition, const api::Value& value,
                QualifierRef successor)
    : detail::QualifierParts{std::move(definition), std::move(successor)},
      api::meta::Qualifier(*ownDefinition, value, ownNext.get())
{
}

ParameterDef::D::D(const std::string& name, api::Type::TypeE type, QualifierRef quals,
                   ParameterDefRef successor)
    : detail::ParameterParts{std::move(quals), std::move(successor)},
      api::meta::ParameterDef(name, type, ownQualifiers.get(), ownNext.get(), nullptr)
{
}

PropertyDef::D::D(const std::string& name, api::Type::TypeE type, QualifierRef quals,
                  PropertyDefRef successor)
    : detail::PropertyParts{std::move(quals), std::move(successor)},
      api::meta::PropertyDef(name, type, ownQualifiers.get(), ownNext.get(), nullptr,
                              api::Value())
{
}

MethodDef::D::D(const std::string& name, api::Type::TypeE type, QualifierRef quals,
                ParameterDefRef params, MethodDefRef successor)
    : detail::MethodParts{std::move(quals), std::move(params), std::move(successor)},
      api::meta::MethodDef(name, type, ownQualifiers.get(), ownParameters.get(), ownNext.get(),
                           nullptr)
{
}

Class::D::D(detail::ClassParts parts, const api::ClassDef* superDef, const std::string& name,
            Class::InstanceFactory factory)
    : detail::ClassParts(std::move(parts)),
      api::meta::ClassDef(superDef, name, ownQualifiers.get(), ownProperties.get(), ownMethods.get(),
                          nullptr, nullptr, factory, nullptr, 0)
{
}

QualifierRef Qualifier::n2f(const qumo::IQualifier& qualifier, QualifierRef next,
                           const api::SessionRef& session)
{
    const qumo::IQualifierDef& def = qualifier.getDefinition();
    api::Value value;
    if (qualifier.hasValue()) {
        const WXNSmrPtr<IWexaValue> copy(new CWexaValue(qualifier.getValue()));
        value = C::Value::n2f(copy, session, WXNString(""));
    }
    // A definition of its own, without scope, flavour or default.
    std::unique_ptr<const api::meta::QualifierDef> own(new api::meta::QualifierDef(
        String::n2f(def.getName()), typeCode(def.getType()), 0, nullptr, 0));
    return QualifierRef(new D(std::move(own), value, std::move(next)));
}

QualifierRef Qualifier::n2f(IQualifierIteratorRef qualifiers, const api::SessionRef& session)
{
    return chain<qumo::IQualifier, QualifierRef>(qualifiers, &Qualifier::n2f, session);
}

ParameterDefRef ParameterDef::n2f(const qumo::IParameterDef& parameter, ParameterDefRef next,
                                  const api::SessionRef& session)
{
    QualifierRef quals = Qualifier::n2f(parameter.getQualifiers(false), session);
    return ParameterDefRef(new D(String::n2f(parameter.getName()), typeCode(parameter.getType()),
                                 std::move(quals), std::move(next)));
}

ParameterDefRef ParameterDef::n2f(IParameterDefIteratorRef parameters,
                                  const api::SessionRef& session)
{
    return chain<qumo::IParameterDef, ParameterDefRef>(parameters, &ParameterDef::n2f, session);
}

PropertyDefRef PropertyDef::n2f(const qumo::IPropertyDef& property, PropertyDefRef next,
                                const api::SessionRef& session)
{
    QualifierRef quals = Qualifier::n2f(property.getQualifiers(false), session);
    // A key only through the definition it overrides keeps its Key, unless
    // its class of origin is abstract.
    const WXNString key("Key");
    if (!Qualifier::n2n(property.getClassOrigin().findQualifier(WXNString("Abstract"), false),
                        false) &&
        !Qualifier::n2n(property.findQualifier(key, false), false)) {
        const qumo::IQualifier* inherited = property.findQualifier(key, true);
        if (Qualifier::n2n(inherited, false))
            quals = Qualifier::n2f(*inherited, std::move(quals), session);
    }
    return PropertyDefRef(new D(String::n2f(property.getName()), typeCode(property.getType()),
                                std::move(quals), std::move(next)));
}

PropertyDefRef PropertyDef::n2f(IPropertyDefIteratorRef properties, const api::SessionRef& session)
{
    return chain<qumo::IPropertyDef, PropertyDefRef>(properties, &PropertyDef::n2f, session);
}

MethodDefRef MethodDef::n2f(const qumo::IMethodDef& method, MethodDefRef next,
                            const api::SessionRef& session)
{
    QualifierRef quals = Qualifier::n2f(method.getQualifiers(false), session);
    ParameterDefRef params = ParameterDef::n2f(method.getParameterDefs(), session);
    return MethodDefRef(new D(String::n2f(method.getName()), typeCode(method.getType()),
                              std::move(quals), std::move(params), std::move(next)));
}

MethodDefRef MethodDef::n2f(IMethodDefIteratorRef methods, const api::SessionRef& session)
{
    return chain<qumo::IMethodDef, MethodDefRef>(methods, &MethodDef::n2f, session);
}

ClassRef Class::n2f(const IWexaClass& serverClass, InstanceFactory factory,
                    const api::SessionRef& session)
{
    detail::ClassParts parts;
    parts.ownProperties = PropertyDef::n2f(serverClass.getPropertyDefs(false), session);
    parts.ownMethods = MethodDef::n2f(serverClass.getMethodDefs(false), session);
    parts.ownQualifiers = Qualifier::n2f(serverClass.getQualifiers(false), session);

    std::string name = String::n2f(serverClass.getName());
    const WXNString ns = serverClass.getNamespace();
    if (!ns.isNull())
        name = api::ClassDef::getFqName(name, String::n2f(ns));

    const api::ClassDef* superDef = nullptr;
    const WXNSmrPtr<IWexaClass> base = serverClass.getBaseClass();
    if (!base.IsNull()) {
        parts.ownSuper = n2f(*base, factory, session);
        superDef = parts.ownSuper.get();
    } else if (serverClass.findQualifier(WXNString("Association"), false) != nullptr) {
        superDef = &api::Association::classDef();
    } else if (serverClass.findQualifier(WXNString("Indication"), false) != nullptr) {
        superDef = &api::Indication::classDef();
    } else {
        superDef = &api::Instance::classDef();
    }
    return ClassRef(new D(std::move(parts), superDef, name, factory));
}

bool Qualifier::n2n(const qumo::IQualifier* qualifier, bool dflt)
{
    if (qualifier == nullptr)
        return dflt;
    if (!qualifier->hasValue())
        return true;
    const IWexaValue& value = qualifier->getValue();
    WXNSmrPtr<IWexaType> type = value.getType();
    if (type.IsNull() || !(type->getName() == WXNString("boolean")))
        return dflt;
    return value.getAsBool();
}

api::ParameterDef::ParameterIoMode ParameterDef::f2f(const api::Parameter& parameter)
{
    const api::ParameterDef& def = parameter.getDefinition();
    const unsigned int own = def.ioMode();
    bool in = (own & api::ParameterDef::PIOM_IN) != 0;
    if (!in) {
        const api::Qualifier* q = def.findQualifier("IN");
        in = q == nullptr || !q->getValue().isAssigned() || isTrue(q);
    }
    bool out = (own & api::ParameterDef::PIOM_OUT) != 0;
    if (!out)
        out = isTrue(def.findQualifier("OUT"));
    return static_cast<api::ParameterDef::ParameterIoMode>((in ? api::ParameterDef::PIOM_IN : 0) |
                                                           (out ? api::ParameterDef::PIOM_OUT : 0));
}

const api::ClassDef& Class::n2f(const WXNString& nameSpace, const WXNString& className,
                                const api::SessionRef& session)
{
    const std::string name = String::n2f(className);
    const std::string ns = String::n2f(nameSpace);
    const std::string anyNamespace = ":" + name;
    if (const api::ClassDef* found = session->findClass(anyNamespace))
        return *found;
    if (const api::ClassDef* found = session->findClass(name, ns))
        return *found;
    api::MetaSession::ClassDefSessionRef registered =
        api::MetaSession::getMetaSession().findClass(anyNamespace);
    if (registered.get() != nullptr && registered->second != nullptr)
        return *registered->second;
    Exception::raise(ns + ":" + name, api::ERROR_FAMILY_INVALID_CLASS, Exception::External);
}

}  // namespace qumo::provider::tirsa::translator::C
