#include "translator/Class.h"

#include <string>
#include <utility>

#include "IWexaClass.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/MetaSession.h"
#include "com/vantor/pelk/tirsa/api/Qualifier.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "translator/Exception.h"

namespace qumo::provider::tirsa::translator::C {

namespace api = com::vantor::pelk::tirsa::api;

namespace {

std::string text(const WXNString& s)
{
    return std::string(s.data(), s.length());
}

// A true qualifier value, as the object layer reads one.
bool isTrue(const api::Qualifier* q)
{
    if (q == nullptr || !q->getValue().isAssigned())
        return false;
    return q->getValue().getType().getType() == api::Type::TYPE_BOOLEAN && q->getValue().getBoolean();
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
    const std::string name = text(className);
    const std::string ns = text(nameSpace);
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
