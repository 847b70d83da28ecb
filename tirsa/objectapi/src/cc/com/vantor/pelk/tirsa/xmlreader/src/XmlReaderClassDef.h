// The simulated array's own class definitions: object-layer class
// definitions that also carry the functions answering related-instance,
// associator and reference queries; the provider's registrar list; and the
// base of its association classes with the rule that builds an association
// between two instances.
#ifndef COM_VANTOR_PELK_TIRSA_XMLREADER_XMLREADERCLASSDEF_H
#define COM_VANTOR_PELK_TIRSA_XMLREADER_XMLREADERCLASSDEF_H

#include <string>
#include <vector>

#include "com/vantor/pelk/tirsa/api/InstanceRef.h"
#include "com/vantor/pelk/tirsa/api/SessionRef.h"
#include "com/vantor/pelk/tirsa/api/base/AssociationOps.h"
#include "com/vantor/pelk/tirsa/api/meta/AssociatedClassDef.h"
#include "com/vantor/pelk/tirsa/api/meta/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/meta/ClassRegistrar.h"

namespace com::vantor::pelk::tirsa::api {
class InstanceCollector;
class PropertySet;
namespace base {
class AnyClassDefSession;
}
namespace meta {
class InstanceVectorCollector;
class MethodDef;
class PropertyDef;
class Qualifier;
}  // namespace meta
}  // namespace com::vantor::pelk::tirsa::api

namespace com::vantor::pelk::tirsa::xmlreader {

namespace api = com::vantor::pelk::tirsa::api;

// "com.vantor.pelk.tirsa.xmlreader"
extern const char NAMESPACE_NAME[];

class ClassDef : public api::meta::ClassDef, public api::meta::AssociatedClassDef {
public:
    static const char* const CLASS_NAME;  // "ClassDef"

    typedef std::vector<api::ConstInstanceRef> ConstInstanceVector;
    typedef void (*RelatedInstances_f)(api::InstanceCollector& instances,
                                       const ConstInstanceVector& origins,
                                       const api::ClassDef& assocClass, const std::string& role);
    typedef void (*AssociatorInstances_f)(api::InstanceCollector& instances,
                                          const api::ConstInstanceRef& source,
                                          const api::ClassDef& assocClass,
                                          const api::ClassDef& resultClass,
                                          const std::string& role, const std::string& resultRole,
                                          const api::PropertySet& constraints);
    typedef void (*ReferenceInstances_f)(api::InstanceCollector& instances,
                                         const api::ConstInstanceRef& source,
                                         const api::ClassDef& remoteClass,
                                         const api::ClassDef& resultClass,
                                         const std::string& role,
                                         const api::PropertySet& constraints);

    // Class flag bits made from the constructors' three booleans.
    enum : uint64_t { CLS_NO_NAMESPACE = 0x800, CLS_ASYNC = 0x01, CLS_CREATE = 0x10 };

    // Stands in for metaDef (its name, super class and members) with these
    // functions; without nsFactory the class lives in "root/vantor".
    ClassDef(const api::ClassDef& metaDef, InstanceAccess_f instCollect,
             InstanceFactory_f instFactory, RelatedInstances_f relatedInsts,
             AssociatorInstances_f associatorsInsts, ReferenceInstances_f referencesInsts,
             NamespaceAccess_f nsFactory, InstanceDeleter_f instDeleter);
    // A class defining exactly the given chains. noNamespace (0x800) drops
    // every namespace function, which leaves the class abstract unless its
    // name carries a namespace; asyncCollect gives 0x1, creatable 0x10.
    ClassDef(const api::ClassDef* superDef, const std::string& name,
             const api::meta::Qualifier* quals, const api::meta::PropertyDef* props,
             const api::meta::MethodDef* meths, InstanceAccess_f instCollect,
             InstanceFactory_f instFactory, RelatedInstances_f relatedInsts,
             AssociatorInstances_f associatorsInsts, ReferenceInstances_f referencesInsts,
             NamespaceAccess_f nsFactory, InstanceDeleter_f instDeleter, bool noNamespace,
             bool asyncCollect, bool creatable);
    // A class defining what superDef itself defines (its local members).
    ClassDef(const api::ClassDef* superDef, const std::string& name,
             InstanceAccess_f instCollect, InstanceFactory_f instFactory,
             RelatedInstances_f relatedInsts, AssociatorInstances_f associatorsInsts,
             ReferenceInstances_f referencesInsts, NamespaceAccess_f nsFactory,
             InstanceDeleter_f instDeleter, bool noNamespace, bool asyncCollect,
             bool creatable);
    ~ClassDef() override;

    // Each calls its function when the class has one, else does nothing.
    void collectAssocs(api::InstanceCollector& instances, const api::ConstInstanceRef& source,
                       const api::ClassDef& assocClass, const api::ClassDef& resultClass,
                       const std::string& role, const std::string& resultRole,
                       const api::PropertySet& constraints) const;
    void collectRefs(api::InstanceCollector& instances, const api::ConstInstanceRef& source,
                     const api::ClassDef& remoteClass, const api::ClassDef& resultClass,
                     const std::string& role, const api::PropertySet& constraints) const;

    // Over this class and every class below it that the origins' session
    // (or, when it lacks the class, every session of the class's
    // namespace) knows.
    InstanceIteratorRef getRelatedInstances(const api::ConstInstanceRef& origin,
                                            const api::ClassDef& assocClass,
                                            const std::string& role) const override;
    InstanceIteratorRef getRelatedInstances(const ConstInstanceVector& origins,
                                            const api::ClassDef& assocClass,
                                            const std::string& role) const override;

    // The source's class when it is one of these; otherwise every class of
    // the same name in each of the session's namespaces, up the chain.
    static void collectAllAssociators(const api::base::AnyClassDefSession& session,
                                      api::InstanceCollector& instances,
                                      const api::ConstInstanceRef& source,
                                      const api::ClassDef& assocClass,
                                      const api::ClassDef& resultClass, const std::string& role,
                                      const std::string& resultRole,
                                      const api::PropertySet& constraints);
    static void collectAllReferences(const api::base::AnyClassDefSession& session,
                                     api::InstanceCollector& instances,
                                     const api::ConstInstanceRef& source,
                                     const api::ClassDef& remoteClass,
                                     const api::ClassDef& resultClass, const std::string& role,
                                     const api::PropertySet& constraints);

    // An instance factory for classes that never make instances: null.
    static api::InstanceRef degenerateInstFactory(const api::SessionRef& session,
                                                  const api::ClassDef& type,
                                                  const api::PropertySet& keyProps,
                                                  const api::PropertySet& properties);

    // The namespace function of classes given none: "root/vantor".
    static std::string defaultNamespace(const api::ClassDef& type);

private:
    struct LocalMembers;
    ClassDef(const api::ClassDef* superDef, const std::string& name, LocalMembers&& local,
             InstanceAccess_f instCollect, InstanceFactory_f instFactory,
             RelatedInstances_f relatedInsts, AssociatorInstances_f associatorsInsts,
             ReferenceInstances_f referencesInsts, NamespaceAccess_f nsFactory,
             InstanceDeleter_f instDeleter, bool noNamespace, bool asyncCollect,
             bool creatable);

    const RelatedInstances_f relatedInsts;
    const AssociatorInstances_f associatorsInsts;
    const ReferenceInstances_f referencesInsts;
};

// A node of the provider's own list of class-definition functions, linked
// at load time, newest first.
class ClassRegistrar : public api::meta::ClassRegistrar {
public:
    explicit ClassRegistrar(ClassDefAccessor_f acc);
    static const api::meta::ClassRegistrar* listHead();
};

class Association : public api::base::AssociationOps {
public:
    static const char* const CLASS_NAME;  // "Association"

    explicit Association(const api::SessionRef& session);

    // An instance of assocClass whose key named role refers to first and
    // whose other keys refer to second. Every key must be a reference.
    static api::InstanceRef generateDorvikAssociation(const api::SessionRef& session,
                                                      const api::ClassDef& assocClass,
                                                      const api::InstanceRef& first,
                                                      const api::InstanceRef& second,
                                                      const std::string& role,
                                                      const api::PropertySet& constraints);
    // One such association per concrete class of assocClass's subtree,
    // parents before children, depth first.
    static void generateDorvikChildAssociations(api::meta::InstanceVectorCollector& collector,
                                                const api::SessionRef& session,
                                                const api::ClassDef& assocClass,
                                                const api::InstanceRef& first,
                                                const api::InstanceRef& second,
                                                const std::string& role,
                                                const api::PropertySet& constraints);

protected:
    ~Association() override;
    void privilegedPopulate() override;
};

}  // namespace com::vantor::pelk::tirsa::xmlreader

#endif
