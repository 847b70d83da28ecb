#include "translator/EmbeddedInstance.h"

#include <climits>

#include "IWexaInstanceName.h"
#include "IWexaObject.h"
#include "IWexaValue.h"
#include "WXNLog.h"
#include "com/vantor/pelk/bexl/type/ContainerContext.h"
#include "com/vantor/pelk/bexl/type/ContextScope.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/Iterator.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/Qualifier.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "Globals.h"
#include "translator/Exception.h"
#include "translator/Instance.h"
#include "translator/InstanceName.h"
#include "translator/String.h"
#include "translator/src/Qualifiers.h"

namespace qumo::provider::tirsa::translator::C {

namespace {

namespace api = com::vantor::pelk::tirsa::api;
namespace type = com::vantor::pelk::bexl::type;
namespace mem = com::vantor::pelk::bexl::mem;

const api::ClassDef* findEither(const api::SessionRef& session, const std::string& name,
                                const std::string& ns)
{
    const api::ClassDef* cls = session->findClass(name, std::string());
    return cls != nullptr ? cls : session->findClass(name, ns);
}

// Required properties of the class and its ancestors, counted no further
// than one past limit.
unsigned requiredCount(const api::ClassDef& cls, unsigned limit)
{
    const CI_AutoPtr_U<api::ConstPropertyDefIterator> it = cls.getProperties(false);
    unsigned count = 0;
    while (it->hasNext() && count <= limit)
        if (it->next().isRequired())
            ++count;
    return count;
}

bool isTrue(const api::Qualifier* qualifier)
{
    if (qualifier == nullptr)
        return false;
    const api::Value& v = qualifier->getValue();
    return v.isAssigned() && v.getType() == api::Type::TYPE_BOOLEAN && v.getBoolean();
}

}  // namespace

const uint32_t EmbeddedInstance::Names::KEY = type::Context::allocateKey(0);

mem::RcoRef<mem::RefCntObject> EmbeddedInstance::Names::opCreate(
    const mem::RcoRef<type::ContainerContext>&, uint32_t, uint64_t)
{
    return mem::RcoRef<mem::RefCntObject>(new Names);
}

EmbeddedInstance::Names::~Names() = default;

void EmbeddedInstance::verifyQualifier(const api::SessionRef& session,
                                       const api::Qualifier& qualifier,
                                       const WXNSmrPtr<IWexaValue>& value, const std::string& ns,
                                       const std::string& id)
{
    const api::Value& modeledValue = qualifier.getValue();
    if (!modeledValue.isAssigned())
        return;
    const std::string& modeled = modeledValue.getString();
    if (modeled.empty() || value.IsNull() || !value->isAssigned())
        return;
    const WXNSmrPtr<IWexaType> valueType = value->getType();
    if (valueType.IsNull())
        return;
    if (valueType->isArray()) {
        const WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > > list = value->getArray();
        if (list.IsNull())
            return;
        for (WXNValSlistIterator<WXNSmrPtr<IWexaValue> > it(*list); it();)
            verifyQualifier(session, qualifier, it.key(), ns, id);
        return;
    }
    const WXNSmrPtr<IWexaObject> object = value->getObject();
    if (object.IsNull())
        return;
    const std::string given = String::n2f(object->getClassName());
    const api::ClassDef* givenClass = findEither(session, given, ns);
    if (givenClass == nullptr)
        Exception::raise("Given embeddedInstance classname " + given + " in " + id +
                             " does not exist in namespace " + ns,
                         api::ERROR_FAMILY_INVALID_PARAMETER, Exception::Internal);
    const api::ClassDef* modeledClass = findEither(session, modeled, ns);
    if (modeledClass == nullptr)
        Exception::raise("Modeled embeddedInstance classname " + modeled + " in " + id +
                             " does not exist in namespace " + ns,
                         api::ERROR_FAMILY_FAILED, Exception::Internal);
    if (!givenClass->isA(*modeledClass))
        Exception::raise("Given embeddedInstance classname " + given + " in " + id + " is not a " +
                             modeled + " as defined from the qualifier",
                         api::ERROR_FAMILY_INVALID_PARAMETER, Exception::Internal);
}

const api::ClassDef* EmbeddedInstance::f2f(const api::SessionRef& session, const api::ClassDef& cls)
{
    if (isTrue(cls.findQualifier(qualifiers::abstract(), true)))
        return nullptr;
    const api::Session::ClassDefVector children = session->getClassChildren(cls);
    if (children.empty())
        return nullptr;
    const unsigned base = requiredCount(cls, UINT_MAX - 1);
    const api::ClassDef* chosen = nullptr;
    for (const api::ClassDef* child : children) {
        if (child == nullptr || child->isAbstract())
            continue;
        if (requiredCount(*child, base) <= base) {
            chosen = child;
            break;
        }
    }
    if (chosen == nullptr)
        Exception::raise(cls.getName() + " does not have any derived implementation classes that can be used",
                         api::ERROR_FAMILY_NOT_SUPPORTED, Exception::Internal);
    WXNLog::log(n_providerName,
                String::f2n("Replacing given class class " + cls.getName() +
                            " with derived implementation class " + chosen->getFqName() +
                            " while processing EmbeddedInstance"),
                WexaTraceLog::WEXA_TRACE, WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
    return chosen;
}

WXNSmrPtr<IWexaObject> EmbeddedInstance::f2n(const api::InstanceRef& instance)
{
    if (!instance)
        return Instance::f2n(instance);
    std::string key = instance->instanceName();
    if (key.empty())
        key = instance->marshal(true);
    const mem::RcoRef<type::ContainerContext> context = type::ContainerContext::current();
    if (!context)
        Exception::raise("no container context for embedded-instance conversion",
                         api::ERROR_FAMILY_FAILED, Exception::Internal);
    // The outermost conversion on the thread makes the set and takes it
    // away again; nested ones find it in place.
    const type::ContextScope scope(&Names::opCreate, &type::ContextScope::opRemove, Names::KEY, 0,
                                   context);
    Names& names = dynamic_cast<Names&>(*context->find(Names::KEY));
    Names::Counts::iterator open = names.counts.find(key);
    if (open == names.counts.end()) {
        open = names.counts.emplace(key, 1u).first;
    } else if (++open->second > LIMIT) {
        const WXNSmrPtr<IWexaInstanceName> name =
            InstanceName::f2n(key, instance->getSession(), WXNSmrPtr<IWexaNameSpacePath>());
        Exception::raise(WXNString("EmbeddedInstance circularity limit reached. limit: ") +
                             String::n2n(static_cast<uint64_t>(LIMIT)) + " , instanceName: " +
                             name->toFullPathString(),
                         api::ERROR_FAMILY_FAILED, Exception::Internal);
    }
    WXNSmrPtr<IWexaObject> converted = Instance::f2n(instance);
    if (--open->second == 0)
        names.counts.erase(open);
    return converted;
}

}  // namespace qumo::provider::tirsa::translator::C
