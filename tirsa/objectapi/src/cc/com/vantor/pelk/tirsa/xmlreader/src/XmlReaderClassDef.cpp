#include "XmlReaderClassDef.h"

#include "com/vantor/pelk/bexl/log/LogTypes.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/MetaSession.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/api/Type.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "com/vantor/pelk/tirsa/api/base/AnyClassDefSession.h"
#include "com/vantor/pelk/tirsa/api/meta/InstanceVectorCollector.h"
#include "com/vantor/pelk/tirsa/api/meta/Iterators.h"
#include "XmlReaderLog.h"

namespace com::vantor::pelk::tirsa::xmlreader {

using com::vantor::pelk::bexl::sys::StackTrack;

const char NAMESPACE_NAME[] = "com.vantor.pelk.tirsa.xmlreader";
const char* const ClassDef::CLASS_NAME = "ClassDef";
const char* const Association::CLASS_NAME = "Association";

namespace {

uint64_t flagsOf(bool noNamespace, bool asyncCollect, bool creatable)
{
    uint64_t flags = 0;
    if (noNamespace)
        flags |= ClassDef::CLS_NO_NAMESPACE;
    if (asyncCollect)
        flags |= ClassDef::CLS_ASYNC;
    if (creatable)
        flags |= ClassDef::CLS_CREATE;
    return flags;
}

api::meta::ClassDef::NamespaceAccess_f namespaceOf(api::meta::ClassDef::NamespaceAccess_f given,
                                                   bool noNamespace)
{
    if (noNamespace)
        return nullptr;
    return given != nullptr ? given : &ClassDef::defaultNamespace;
}

const api::meta::ClassRegistrar*& registrarHead()
{
    static const api::meta::ClassRegistrar* head = nullptr;
    return head;
}

// The walk of collectAllAssociators and collectAllReferences.
template <class Collect>
void collectAll(const api::base::AnyClassDefSession& session, const api::ConstInstanceRef& source,
                Collect collect)
{
    if (!source)
        api::throwNullInstanceRefException();
    const api::ClassDef& own = source->getClass();
    if (const ClassDef* cd = dynamic_cast<const ClassDef*>(&own)) {
        collect(*cd);
        return;
    }
    api::Session::StringVector namespaces;
    session.getNamespaces(namespaces);
    for (const api::ClassDef* level = &own; level != nullptr; level = level->findSuperClass()) {
        for (const std::string& ns : namespaces) {
            const ClassDef* cd = dynamic_cast<const ClassDef*>(session.findClass(level->getName(), ns));
            if (cd != nullptr)
                collect(*cd);
        }
    }
}

}  // namespace

// The members a class defines itself, as the iterators the inheriting
// form hands on.
struct ClassDef::LocalMembers {
    explicit LocalMembers(const api::ClassDef* cls)
    {
        if (cls == nullptr)
            return;
        quals = cls->getQualifiers(true);
        props = cls->getProperties(true);
        meths = cls->getMethods(true);
    }
    CI_AutoPtr_U<api::ConstQualifierIterator> quals;
    CI_AutoPtr_U<api::ConstPropertyDefIterator> props;
    CI_AutoPtr_U<api::ConstMethodDefIterator> meths;
};

ClassDef::ClassDef(const api::ClassDef& metaDef, InstanceAccess_f instCollect,
                   InstanceFactory_f instFactory, RelatedInstances_f relatedInsts,
                   AssociatorInstances_f associatorsInsts, ReferenceInstances_f referencesInsts,
                   NamespaceAccess_f nsFactory, InstanceDeleter_f instDeleter)
    : api::meta::ClassDef(metaDef, instCollect, namespaceOf(nsFactory, false), instFactory,
                          instDeleter, 0),
      relatedInsts(relatedInsts),
      associatorsInsts(associatorsInsts),
      referencesInsts(referencesInsts)
{
    StackTrack track("ClassDef()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
}

ClassDef::ClassDef(const api::ClassDef* superDef, const std::string& name,
                   const api::meta::Qualifier* quals, const api::meta::PropertyDef* props,
                   const api::meta::MethodDef* meths, InstanceAccess_f instCollect,
                   InstanceFactory_f instFactory, RelatedInstances_f relatedInsts,
                   AssociatorInstances_f associatorsInsts, ReferenceInstances_f referencesInsts,
                   NamespaceAccess_f nsFactory, InstanceDeleter_f instDeleter, bool noNamespace,
                   bool asyncCollect, bool creatable)
    : api::meta::ClassDef(superDef, name, quals, props, meths, instCollect,
                          namespaceOf(nsFactory, noNamespace), instFactory, instDeleter,
                          flagsOf(noNamespace, asyncCollect, creatable)),
      relatedInsts(relatedInsts),
      associatorsInsts(associatorsInsts),
      referencesInsts(referencesInsts)
{
    StackTrack track("ClassDef()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
}

ClassDef::ClassDef(const api::ClassDef* superDef, const std::string& name,
                   InstanceAccess_f instCollect, InstanceFactory_f instFactory,
                   RelatedInstances_f relatedInsts, AssociatorInstances_f associatorsInsts,
                   ReferenceInstances_f referencesInsts, NamespaceAccess_f nsFactory,
                   InstanceDeleter_f instDeleter, bool noNamespace, bool asyncCollect,
                   bool creatable)
    : ClassDef(superDef, name, LocalMembers(superDef), instCollect, instFactory,
               relatedInsts, associatorsInsts, referencesInsts, nsFactory, instDeleter,
               noNamespace, asyncCollect, creatable)
{
}

ClassDef::ClassDef(const api::ClassDef* superDef, const std::string& name, LocalMembers&& local,
                   InstanceAccess_f instCollect, InstanceFactory_f instFactory,
                   RelatedInstances_f relatedInsts, AssociatorInstances_f associatorsInsts,
                   ReferenceInstances_f referencesInsts, NamespaceAccess_f nsFactory,
                   InstanceDeleter_f instDeleter, bool noNamespace, bool asyncCollect,
                   bool creatable)
    : api::meta::ClassDef(superDef, name, local.quals, local.props, local.meths, instCollect,
                          namespaceOf(nsFactory, noNamespace), instFactory, instDeleter,
                          flagsOf(noNamespace, asyncCollect, creatable)),
      relatedInsts(relatedInsts),
      associatorsInsts(associatorsInsts),
      referencesInsts(referencesInsts)
{
    StackTrack track("ClassDef()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
}

ClassDef::~ClassDef() = default;

std::string ClassDef::defaultNamespace(const api::ClassDef&)
{
    static const std::string ns("root/vantor");
    return ns;
}

void ClassDef::collectAssocs(api::InstanceCollector& instances,
                             const api::ConstInstanceRef& source,
                             const api::ClassDef& assocClass, const api::ClassDef& resultClass,
                             const std::string& role, const std::string& resultRole,
                             const api::PropertySet& constraints) const
{
    StackTrack track("collectAssocs()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    if (associatorsInsts != nullptr)
        associatorsInsts(instances, source, assocClass, resultClass, role, resultRole,
                         constraints);
}

void ClassDef::collectRefs(api::InstanceCollector& instances, const api::ConstInstanceRef& source,
                           const api::ClassDef& remoteClass, const api::ClassDef& resultClass,
                           const std::string& role, const api::PropertySet& constraints) const
{
    StackTrack track("collectRefs()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    if (referencesInsts != nullptr)
        referencesInsts(instances, source, remoteClass, resultClass, role, constraints);
}

ClassDef::InstanceIteratorRef ClassDef::getRelatedInstances(const api::ConstInstanceRef& origin,
                                                            const api::ClassDef& assocClass,
                                                            const std::string& role) const
{
    StackTrack track("getRelatedInstances()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    return getRelatedInstances(ConstInstanceVector{origin}, assocClass, role);
}

ClassDef::InstanceIteratorRef ClassDef::getRelatedInstances(const ConstInstanceVector& origins,
                                                            const api::ClassDef& assocClass,
                                                            const std::string& role) const
{
    StackTrack track("getRelatedInstances()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    if (origins.empty())
        return InstanceIteratorRef(new api::meta::EmptyInstanceIterator);
    for (const api::ConstInstanceRef& origin : origins)
        if (!origin)
            api::throwNullInstanceRefException();
    const api::SessionRef session = origins.front()->getSession();
    if (!session)
        api::throwNullSessionRefException();

    api::meta::InstanceVectorCollectorIterator* results =
        new api::meta::InstanceVectorCollectorIterator;
    InstanceIteratorRef out(results);

    // An abstract class has no namespace of its own to be looked up in.
    const std::string ns = isAbstract() ? std::string() : getNamespace();
    api::Session::ClassDefVector family{this};
    if (session->findClass(getName(), ns) != nullptr) {
        session->getClassChildren(family, *this);
    } else {
        api::MetaSession::SessionVectorRef sessions = api::MetaSession::getMetaSession().findSessions(
            ns, api::MetaSession::Filter::Namespace, api::MetaSession::Flag::None);
        if (sessions.get() != nullptr) {
            for (const api::SessionRef& other : *sessions)
                if (other && other->findClass(getName(), ns) != nullptr)
                    other->getClassChildren(family, *this);
        }
    }
    for (const api::ClassDef* member : family) {
        const ClassDef* cd = dynamic_cast<const ClassDef*>(member);
        if (cd != nullptr && cd->relatedInsts != nullptr)
            cd->relatedInsts(results->getCollector(), origins, assocClass, role);
    }
    results->setBegin();
    return out;
}

void ClassDef::collectAllAssociators(const api::base::AnyClassDefSession& session,
                                     api::InstanceCollector& instances,
                                     const api::ConstInstanceRef& source,
                                     const api::ClassDef& assocClass,
                                     const api::ClassDef& resultClass, const std::string& role,
                                     const std::string& resultRole,
                                     const api::PropertySet& constraints)
{
    StackTrack track("collectAllAssociators()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    collectAll(session, source, [&](const ClassDef& cd) {
        cd.collectAssocs(instances, source, assocClass, resultClass, role, resultRole,
                         constraints);
    });
}

void ClassDef::collectAllReferences(const api::base::AnyClassDefSession& session,
                                    api::InstanceCollector& instances,
                                    const api::ConstInstanceRef& source,
                                    const api::ClassDef& remoteClass,
                                    const api::ClassDef& resultClass, const std::string& role,
                                    const api::PropertySet& constraints)
{
    StackTrack track("collectAllReferences()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    collectAll(session, source, [&](const ClassDef& cd) {
        cd.collectRefs(instances, source, remoteClass, resultClass, role, constraints);
    });
}

api::InstanceRef ClassDef::degenerateInstFactory(const api::SessionRef&, const api::ClassDef&,
                                                 const api::PropertySet&, const api::PropertySet&)
{
    StackTrack track("degenerateInstFactory()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    return api::InstanceRef();
}

// ---------------------------------------------------------------- registrar

ClassRegistrar::ClassRegistrar(ClassDefAccessor_f acc)
    : api::meta::ClassRegistrar(acc, registrarHead())
{
}

const api::meta::ClassRegistrar* ClassRegistrar::listHead()
{
    return registrarHead();
}

// ---------------------------------------------------------------- association

Association::Association(const api::SessionRef& session)
    : api::base::InstanceOps(session), api::base::AssociationOps(session)
{
    StackTrack track("Association()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
}

Association::~Association() = default;

void Association::privilegedPopulate()
{
    StackTrack track("privilegedPopulate()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
}

api::InstanceRef Association::generateDorvikAssociation(const api::SessionRef& session,
                                                        const api::ClassDef& assocClass,
                                                        const api::InstanceRef& first,
                                                        const api::InstanceRef& second,
                                                        const std::string& role,
                                                        const api::PropertySet& constraints)
{
    StackTrack track("generateDorvikAssociation()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    const std::string& name = assocClass.getName();
    api::PropertySet keys;
    CI_AutoPtr_U<api::ConstPropertyDefIterator> it = assocClass.getKeyProperties();
    while (it->hasNext()) {
        const api::PropertyDef& key = it->next();
        if (key.getType().getType() != api::Type::TYPE_REFERENCE) {
            const std::string text =
                "Found non-reference key property in association " + name + ": " + key.getName();
            xmlreaderLog(com::vantor::pelk::bexl::log::Severity_ERROR, __FILE__, __LINE__, text);
            throw api::Exception(0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_FAILED, 0, 0,
                                 text);
        }
        keys.add(api::Property(
            key, api::Value(key.getName() == role ? first : second, api::Type::TYPE_REFERENCE)));
    }
    return assocClass.newInstance(session, keys, constraints);
}

void Association::generateDorvikChildAssociations(api::meta::InstanceVectorCollector& collector,
                                                  const api::SessionRef& session,
                                                  const api::ClassDef& assocClass,
                                                  const api::InstanceRef& first,
                                                  const api::InstanceRef& second,
                                                  const std::string& role,
                                                  const api::PropertySet& constraints)
{
    StackTrack track("generateDorvikChildAssociations()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    if (!session)
        api::throwNullSessionRefException();
    if (!assocClass.isAbstract())
        collector.add(generateDorvikAssociation(session, assocClass, first, second, role,
                                                constraints));
    for (const api::ClassDef* child : session->getClassChildren(assocClass))
        generateDorvikChildAssociations(collector, session, *child, first, second, role,
                                        constraints);
}

}  // namespace com::vantor::pelk::tirsa::xmlreader
