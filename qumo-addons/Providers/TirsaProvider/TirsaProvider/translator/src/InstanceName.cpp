#include "translator/InstanceName.h"

#include <strings.h>

#include "CWexaInstanceName.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "IWexaNameSpacePath.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/InstanceName.h"
#include "com/vantor/pelk/tirsa/api/MetaSession.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "translator/Class.h"
#include "translator/Exception.h"
#include "translator/Namespace.h"
#include "translator/Property.h"
#include "translator/String.h"
#include "translator/Type.h"
#include "translator/src/DefaultPath.h"

namespace qumo::provider::tirsa::translator::C {

namespace {

namespace api = com::vantor::pelk::tirsa::api;
typedef api::Type T;
typedef InstanceName::NName NName;
typedef WXNValSlist<WXNSmrPtr<IWexaProperty> > NPropertyList;

NName parse(const WXNString& text) { return qumo::CWexaInstanceNameHelper::convert(text, true); }

}  // namespace

api::SessionRef InstanceName::f2f(const std::string& name, const api::SessionRef& session)
{
    const std::string classPath = api::InstanceName::getClassName(name);
    if (session && session->findClass(classPath) != nullptr)
        return session;
    api::SessionRef found = api::MetaSession::getMetaSession().findSession(
        classPath, api::MetaSession::Filter::Class, api::MetaSession::Flag::None);
    if (!found)
        Exception::raise(api::InstanceName::display(name, session), api::ERROR_FAMILY_NOT_FOUND,
                         Exception::External);
    return found;
}

NName InstanceName::f2n(const std::string& name, const api::SessionRef& session,
                        const WXNSmrPtr<IWexaNameSpacePath>& path)
{
    const std::string classPath = api::InstanceName::getClassName(name);
    const api::SessionRef serving = f2f(name, session);
    api::PropertySet keys;
    const api::ClassDef* cls;
    if (strcasecmp(name.c_str(), classPath.c_str()) != 0)
        cls = &api::InstanceName::decode(keys, name, serving);
    else
        cls = &api::InstanceName::getClass(name, serving);
    WXNSmrPtr<NPropertyList> keyList;
    if (!keys.empty()) {
        keyList = new NPropertyList;
        CI_AutoPtr_U<api::ConstPropertyIterator> it = static_cast<const api::PropertySet&>(keys).getAll();
        const api::ConstPropertyIterator& all = *it;
        while (all.hasNext())
            keyList->append(Property::f2n(all.next(), session));
    }
    WXNSmrPtr<IWexaNameSpacePath> where = path;
    if (where.IsNull() || where->getNumberOfNameSpaces() == 0)
        where = defaultPath(cls->getNamespace());
    return NName(new CWexaInstanceName(String::f2n(cls->getName()), keyList, where));
}

std::string InstanceName::n2f(const NName& name, const api::SessionRef& session,
                              const WXNString& ns)
{
    if (name.IsNull())
        return std::string();
    const WXNString where = ns.isNull() ? Namespace::n2n(name) : ns;
    const WXNString className = name->getClassname();
    const std::string classPath = Namespace::f2f(String::n2f(className), String::n2f(where));
    const api::ClassDef& cls = Class::n2f(ns, className, session);
    api::InstanceName::KeyTexts pairs;
    const size_t count = name->getNumberOfKeyProperties();
    pairs.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const WXNSmrPtr<IWexaProperty> key = name->getKeyPropertyAt(i);
        if (key.IsNull())
            continue;
        std::string keyName = String::n2f(key->getName());
        const api::PropertyDef& def = Property::f2f(keyName, cls);
        const WXNSmrPtr<IWexaValue> value = key->getValue();
        const WXNSmrPtr<IWexaType> type = value.IsNull() ? WXNSmrPtr<IWexaType>() : value->getType();
        const bool serverReference = !type.IsNull() && type->isReference();
        if (!serverReference && def.getType() != T::TYPE_REFERENCE) {
            pairs.emplace_back(std::move(keyName), String::n2f(value->getAsString()));
            continue;
        }
        // A reference key holds the referenced name, encoded in the session
        // that serves its own class.
        const NName referenced = serverReference ? value->getReference() : parse(value->getAsString());
        WXNString refNs = Namespace::n2n(referenced);
        if (refNs.isNull())
            refNs = ns;
        const std::string refPath =
            Namespace::f2f(String::n2f(referenced->getClassname()), String::n2f(refNs));
        const api::SessionRef refSession = f2f(refPath, session);
        pairs.emplace_back(std::move(keyName), n2f(referenced, refSession, refNs));
    }
    return api::InstanceName::encode(classPath, pairs, f2f(classPath, session));
}

NName InstanceName::n2n(const WXNString& text) { return parse(text); }

NName InstanceName::n2n(const WXNString& text, const WXNString& ns)
{
    const NName parsed = parse(text);
    if (!Namespace::n2n(parsed).isNull())
        return parsed;
    return parse(ns + ":" + text);
}

WXNSmrPtr<IWexaProperty> InstanceName::n2n(const NName& name, const WXNString& propertyName)
{
    if (name.IsNull())
        return WXNSmrPtr<IWexaProperty>();
    const size_t count = name->getNumberOfKeyProperties();
    for (size_t i = 0; i < count; ++i) {
        WXNSmrPtr<IWexaProperty> key = name->getKeyPropertyAt(i);
        if (!key.IsNull() && key->getName().isEqualCaseInsensitive(propertyName))
            return key;
    }
    return WXNSmrPtr<IWexaProperty>();
}

WXNSmrPtr<IWexaValue> InstanceNameQualified::n2n(const WXNSmrPtr<IWexaValue>& value,
                                                 const WXNString& ns, bool qualified)
{
    const WXNSmrPtr<IWexaType> type = value->getType();
    if (!type.IsNull() && type->isArray()) {
        const WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > > list = value->getArray();
        WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > > out(new WXNValSlist<WXNSmrPtr<IWexaValue> >);
        for (WXNValSlistIterator<WXNSmrPtr<IWexaValue> > it(*list); it();)
            out->append(n2n(it.key(), ns, qualified));
        return WXNSmrPtr<IWexaValue>(new CWexaValue(out, Type::f2n(T::TYPE_REFERENCE_ARRAY)));
    }
    NName name = InstanceName::n2n(value->getAsString(), ns);
    if (qualified)
        name = InstanceName::n2n(name->toFullPathString());
    return WXNSmrPtr<IWexaValue>(new CWexaValue(name));
}

void InstanceNameQualified::f2f(const api::Value& in, api::Value& out, const api::SessionRef& session)
{
    if (!session || !in.isAssigned()) {
        out = api::Value(T::TYPE_STRING);
        return;
    }
    if (in.isArray()) {
        api::Value result(T::TYPE_STRING_ARRAY);
        api::Value::ValueArray& elements = result.getArray();
        elements.reserve(in.getArray().size());
        for (const api::Value& e : in.getArray()) {
            api::Value converted;
            f2f(e, converted, session);
            elements.push_back(std::move(converted));
        }
        out = std::move(result);
        return;
    }
    std::string text;
    if (in.getType().getBase() == T::TYPE_STRING) {
        text = in.getString();
    } else {
        const api::InstanceRef instance = in.getReference();
        // A reference to no instance names nothing.
        if (!instance) {
            out = api::Value(T::TYPE_STRING);
            return;
        }
        text = instance->instanceName();
    }
    const NName name = InstanceName::f2n(text, session, WXNSmrPtr<IWexaNameSpacePath>());
    out = api::Value(String::n2f(name->toFullPathString()), T::TYPE_STRING);
}

}  // namespace qumo::provider::tirsa::translator::C
