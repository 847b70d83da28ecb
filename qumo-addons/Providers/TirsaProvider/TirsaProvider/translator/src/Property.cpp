#include "translator/Property.h"

#include "CWexaProperty.h"
#include "IWexaTransaction.h"
#include "WexaTransactionInfo.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/InstanceConstraints.h"
#include "com/vantor/pelk/tirsa/api/Iterator.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Qualifier.h"
#include "com/vantor/pelk/tirsa/api/SessionRef.h"
#include "translator/EmbeddedInstance.h"
#include "translator/Exception.h"
#include "translator/InstanceName.h"
#include "translator/String.h"
#include "translator/Type.h"
#include "translator/Value.h"
#include "translator/src/Parts.h"
#include "translator/src/Qualifiers.h"
#include "translator/src/SharedName.h"

namespace qumo::provider::tirsa::translator::C {

namespace {

namespace api = com::vantor::pelk::tirsa::api;
typedef api::Type T;
typedef Property::NProperty NProperty;

}  // namespace

NProperty Property::n2n(const WXNString& name, const WXNSmrPtr<IWexaValue>& value, bool key)
{
    return makePart<IWexaProperty, CWexaProperty>(name, value, key);
}

const api::PropertyDef& Property::f2f(const std::string& name, const api::ClassDef& cls)
{
    const api::PropertyDef* def = cls.findProperty(name, false);
    if (def == nullptr)
        Exception::raise("property " + cls.getName() + "::" + name, api::ERROR_FAMILY_NOT_FOUND,
                         Exception::Internal);
    return *def;
}

api::Property Property::n2f(const WXNString& name, const api::ClassDef& cls, const api::SessionRef&)
{
    const api::PropertyDef& def = f2f(String::n2f(name), cls);
    return api::Property(def, def.getDefaultValue());
}

api::Property Property::n2f(const NProperty& property, const api::ClassDef& cls,
                            const api::SessionRef& session)
{
    const std::string name = String::n2f(property->getName());
    const api::PropertyDef& def = f2f(name, cls);
    const WXNSmrPtr<IWexaValue> value = property->getValue();
    WXNString ns;
    if (!value.IsNull()) {
        const WXNSmrPtr<IWexaType> type = value->getType();
        if (!type.IsNull() && type->isObject()) {
            const api::Qualifier* q = def.findQualifier(qualifiers::embeddedInstance());
            if (q != nullptr)
                EmbeddedInstance::verifyQualifier(session, *q, value, cls.getNamespace(),
                                                  cls.getName() + "." + name);
            ns = String::f2n(cls.getNamespace());
        } else if (!type.IsNull() && type->isReference() && !cls.isAbstract()) {
            // A reference sent without a namespace names an instance of
            // the namespace of the instance that carries it.
            ns = String::f2n(cls.getNamespace());
        }
    }
    return api::Property(def, Value::n2f(value, session, ns));
}

void Property::n2f(const WXNSmrPtr<IWexaTransaction>& transaction, api::PropertySet& constraints)
{
    if (transaction.IsNull())
        return;
    const WXNSmrPtr<WexaTransactionInfo> info = transaction->getTransactionInfo();
    if (info.IsNull())
        return;
    const WXNString& query = info->getClientQueryString();
    const WXNString& language = info->getClientQueryLanguage();
    if (query.isNull() || language.isNull())
        return;
    api::Value value(T::TYPE_STRING_ARRAY);
    api::Value::ValueArray& parts = value.getArray();
    parts.reserve(3);
    parts.emplace_back(
        api::InstanceConstraints::ClientQueryInfo::StringAndLanguageFormat::kFormatTag,
        T::TYPE_STRING);
    parts.emplace_back(String::n2f(language), T::TYPE_STRING);
    parts.emplace_back(String::n2f(query), T::TYPE_STRING);
    constraints.add(
        api::Property(api::InstanceConstraints::ClientQueryInfo::getConstraintDef(), value));
}

api::PropertySet Property::n2f(const WXNSmrPtr<WXNValSlist<WXNString> >& list)
{
    api::PropertySet constraints;
    const api::Value names = Value::n2f(list);
    if (names.isAssigned())
        constraints.add(api::Property(api::InstanceConstraints::getPropertyList(), names));
    return constraints;
}

NProperty Property::f2n(const api::Property& property, const api::SessionRef& session)
{
    const api::Value& value = property.getValue();
    T::TypeE code = value.getType().getType();
    const api::PropertyDef& def = property.getDefinition();
    if (T::baseType(code) == T::TYPE_REFERENCE &&
        (def.findQualifier(qualifiers::embeddedObject()) != nullptr ||
         def.findQualifier(qualifiers::embeddedInstance()) != nullptr))
        code = value.isArray() ? Type::OBJECT_ARRAY : Type::OBJECT;
    // The rarer qualifier first: most properties then need one lookup.
    if (def.findQualifier(qualifiers::objectRef()) != nullptr &&
        def.findQualifier(qualifiers::reference()) == nullptr) {
        api::Value qualified;
        InstanceNameQualified::f2f(value, qualified, session);
        return n2n(sharedName(property.getName()),
                   Value::f2n(qualified, qualified.getType().getType()), property.isKey());
    }
    return n2n(sharedName(property.getName()), Value::f2n(value, code), property.isKey());
}

WXNSmrPtr<Property::NPropertyList> Property::f2n(const api::ConstPropertyIterator& it,
                                                 const api::SessionRef& session)
{
    WXNSmrPtr<NPropertyList> list(new NPropertyList);
    while (it.hasNext())
        list->append(f2n(it.next(), session));
    return list;
}

}  // namespace qumo::provider::tirsa::translator::C
