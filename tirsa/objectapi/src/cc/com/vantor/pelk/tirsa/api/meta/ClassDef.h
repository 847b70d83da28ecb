// com::vantor::pelk::tirsa::api::meta::ClassDef: the library's class
// definition. Built cheaply from a name, a super class, three member
// collections (linked lists or owned iterators) and four optional provider
// functions, or as a proxy over another definition; it completes itself
// piece by piece on first use (name maps, inherited lists with keys first,
// namespace and qualified name), each piece once, under the metadata lock.
// Completed pieces never change and are read by every thread without a
// lock; listings borrow them. It never owns members, the super class or the
// wrapped class, which must outlive it.
#ifndef COM_VANTOR_PELK_TIRSA_API_META_CLASSDEF_H
#define COM_VANTOR_PELK_TIRSA_API_META_CLASSDEF_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "CI_AutoPtr_U.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/meta/Iterators.h"

namespace com::vantor::pelk::tirsa::api::meta {

class MethodDef;
class PropertyDef;
class Qualifier;

class ClassDef : public api::ClassDef {
public:
    enum State : uint32_t {
        ST_PROXY = 0,
        ST_POINTERS = 1,
        ST_ITERATORS = 2,
        ST_M_MAPPED = 4,
        ST_P_MAPPED = 8,
        ST_Q_MAPPED = 16,
        ST_NAMESPACE = 32,
        ST_FQ_NAME = 64,
        ST_M_CACHED = 128,
        ST_P_CACHED = 256,
        ST_Q_CACHED = 512,
        ST_CONCRETE = 1024
    };
    // Class flag bits this class reads.
    enum : uint64_t { CLS_PROXY = 0x08, CLS_CREATABLE = 0x10 };

    typedef bexl::mem::RcoRef<Instance> (*InstanceFactory_f)(const SessionRef& session,
                                                             const api::ClassDef& type,
                                                             const PropertySet& keyProps,
                                                             const PropertySet& constraints);
    typedef void (*InstanceDeleter_f)(const SessionRef& session, const api::ClassDef& type,
                                      const PropertySet& keyProps);
    typedef void (*InstanceAccess_f)(InstanceCollector& instances, const SessionRef& session,
                                     const api::ClassDef& type, const PropertySet& constraints);
    typedef std::string (*NamespaceAccess_f)(const api::ClassDef& type);


    // typeName is "ns:Name" or "Name". A qualified name, or a namespace
    // function, makes the class concrete; a concrete class needs a factory
    // and an abstract one must have none, and a qualified name comes
    // without a namespace function (LogicException otherwise).
    ClassDef(const api::ClassDef* superDef, const Type::String& typeName,
             const Qualifier* quals = nullptr, const PropertyDef* props = nullptr,
             const MethodDef* meths = nullptr, InstanceAccess_f instCollect = nullptr,
             NamespaceAccess_f nsFactory = nullptr, InstanceFactory_f instFactory = nullptr,
             InstanceDeleter_f instDeleter = nullptr, uint64_t clsFlags = 0);
    // Takes the iterators out of quals, props and meths and owns them.
    ClassDef(const api::ClassDef* superDef, const Type::String& typeName,
             CI_AutoPtr_U<api::ConstQualifierIterator>& quals,
             CI_AutoPtr_U<api::ConstPropertyDefIterator>& props,
             CI_AutoPtr_U<api::ConstMethodDefIterator>& meths, InstanceAccess_f instCollect,
             NamespaceAccess_f nsFactory, InstanceFactory_f instFactory,
             InstanceDeleter_f instDeleter, uint64_t clsFlags);
    // A proxy: members come from metaDef, instances from the functions.
    ClassDef(const api::ClassDef& metaDef, InstanceAccess_f instCollect,
             NamespaceAccess_f nsFactory, InstanceFactory_f instFactory,
             InstanceDeleter_f instDeleter, uint64_t clsFlags);
    ~ClassDef() override;

    uint64_t classFlags() const override { return cls_flags; }
    const Type::String& getName() const override { return className; }
    const Type::String& getNamespace() const override;
    const Type::String& getFqName() const override;
    using api::ClassDef::getFqName;
    bool hasSuperClass() const override { return superClass != nullptr; }
    const api::ClassDef& getSuperClass() const override;
    const api::ClassDef* findSuperClass() const override { return superClass; }

    bool hasProperty(const Type::String& name, bool localonly = false) const override;
    const api::PropertyDef& getProperty(const Type::String& name,
                                        bool localonly = false) const override;
    const api::PropertyDef* findProperty(const Type::String& name,
                                         bool localonly = false) const override;
    CI_AutoPtr_U<api::ConstPropertyDefIterator> getProperties(
        bool localonly = false) const override;
    CI_AutoPtr_U<api::ConstPropertyDefIterator> getKeyProperties() const override;
    bool hasMethod(const Type::String& name, bool localonly = false) const override;
    const api::MethodDef& getMethod(const Type::String& name,
                                    bool localonly = false) const override;
    const api::MethodDef* findMethod(const Type::String& name,
                                     bool localonly = false) const override;
    CI_AutoPtr_U<api::ConstMethodDefIterator> getMethods(bool localonly = false) const override;
    bool hasQualifier(const Type::String& name, bool localonly = false) const override;
    const api::Qualifier& getQualifier(const Type::String& name,
                                       bool localonly = false) const override;
    const api::Qualifier* findQualifier(const Type::String& name,
                                        bool localonly = false) const override;
    CI_AutoPtr_U<api::ConstQualifierIterator> getQualifiers(
        bool localonly = false) const override;

    CI_AutoPtr_U<InstanceIterator> getInstances(const SessionRef& session,
                                                const PropertySet& constraints) const override;
    void getInstances(InstanceCollector& instances, const SessionRef& session,
                      const PropertySet& constraints) const override;
    bool isAbstract() const override
    {
        return (status.load(std::memory_order_acquire) & ST_CONCRETE) == 0;
    }
    bexl::mem::RcoRef<Instance> newInstance(const SessionRef& session,
                                            const PropertySet& keyProps,
                                            const PropertySet& constraints) const override;
    bexl::mem::RcoRef<Instance> createInstance(const SessionRef& session,
                                               const PropertySet& properties,
                                               const PropertySet& constraints) const override;
    void deleteInstance(const SessionRef& session, const PropertySet& keyProps) const override;

private:
    bool has(State bit) const { return (status.load(std::memory_order_acquire) & bit) != 0; }
    bool isProxy() const { return proxyClass != nullptr; }
    bool isLinked() const { return has(ST_POINTERS); }
    void common_init(const Type::String& typeName);
    // Deletes the member iterators not yet consumed.
    void releaseOwned() const;
    void load(State bit) const;
    void completeFqName() const;
    void cacheMethods() const;
    void cacheProperties() const;
    void cacheQualifiers() const;
    const api::PropertyDef* localProperty(const Type::String& name) const;
    const api::MethodDef* localMethod(const Type::String& name) const;
    const api::Qualifier* localQualifier(const Type::String& name) const;
    template <class Kind, class Vector, class Map>
    CI_AutoPtr_U<typename Kind::Listing> listing(bool localonly, const void* head, State cached,
                                                 const Vector& cache, State mapped,
                                                 const Map& map) const;

    Type::String className;
    mutable Type::String nsName;
    mutable Type::String fqName;
    const api::ClassDef* const proxyClass;
    const api::ClassDef* const superClass;
    const InstanceFactory_f factory;
    const InstanceDeleter_f deleter;
    const InstanceAccess_f inst_access;
    const NamespaceAccess_f ns_access;
    const uint64_t cls_flags;
    mutable std::atomic<uint32_t> status;
    mutable const void* mptr;
    mutable const void* pptr;
    mutable const void* qptr;
    mutable MethodDefMap methods;
    mutable PropertyDefMap properties;
    mutable QualifierMap qualifiers;
    // The number of keys at the front of p_cache.
    mutable std::size_t p_keys_end;
    mutable MethodDefVector m_cache;
    mutable PropertyDefVector p_cache;
    mutable QualifierVector q_cache;
};

}  // namespace com::vantor::pelk::tirsa::api::meta

#endif
