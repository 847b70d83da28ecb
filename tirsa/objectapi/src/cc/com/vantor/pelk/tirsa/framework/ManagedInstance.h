// Instances that live in the framework's instance cache. A ManagedInstance
// knows whether it is registered with its session's instance manager and,
// when its class keeps one, the set of cached associations that refer to
// it; CachedInstance is the base of a provider's ordinary cached classes.
// Registration and the association set are changed under the session's
// write lock held by the callers; the flag is read without a lock.
#ifndef COM_VANTOR_PELK_TIRSA_FRAMEWORK_MANAGEDINSTANCE_H
#define COM_VANTOR_PELK_TIRSA_FRAMEWORK_MANAGEDINSTANCE_H

#include <atomic>
#include <cstdint>
#include <string>

#include "com/vantor/pelk/bexl/mem/RcoRef.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/InstanceRef.h"

namespace com::vantor::pelk::tirsa::api {
class InstanceCollector;
}

namespace com::vantor::pelk::tirsa::framework {

class CachedAssociation;
class CachedAssociationSet;
class ManagedInstance;

typedef api::InstanceRef InstanceRef;
typedef api::ConstInstanceRef ConstInstanceRef;
typedef bexl::mem::RcoRef<ManagedInstance> ManagedInstanceRef;
typedef bexl::mem::RcoRef<CachedAssociation> CachedAssociationRef;

class ManagedInstance : public virtual api::Instance {
public:
    // Hands this instance to (from) its session's instance manager.
    virtual void unRegisterInstance() = 0;
    virtual void registerInstance() = 0;

    bool isManagedInstanceRegistered() const { return _isRegistered.load() != 0; }
    // Called by the instance manager only, under the write lock.
    void setIsRegistered(bool newState);

    // Asserts that the instance keeps an association set.
    void registerAssociation(const InstanceRef& association);
    // Unregisters every association of the set; false when one of them
    // failed with a framework exception (the rest are still done).
    bool removeAssociations();
    // Selective: that one association, else the whole set. Without a set:
    // false, and nothing is touched.
    bool removeReferencesToAssociation(bool isSelective, const CachedAssociationRef& association);
    uint32_t getAssociationSetSize() const;

    // Associators (far ends) and references (the associations) of this
    // instance from its set; the result role is derived per association.
    void relatedInsts(api::InstanceCollector& outputInstances, const api::ClassDef& assocClass,
                      const std::string& sourceRole, const api::ClassDef& outputClass,
                      const std::string& resultRole) const;
    void referencesInst(api::InstanceCollector& outputInstances, const api::ClassDef& assocClass,
                        const std::string& sourceRole, const api::ClassDef& remoteClass) const;

    static InstanceRef getInstanceRef(const ManagedInstanceRef& instance);
    static ManagedInstanceRef getManagedInstanceRef(const InstanceRef& instance);
    static bool isManagedInstance(const InstanceRef& instance);
    static bool isCachedAssociation(const ManagedInstanceRef& instance);

protected:
    ManagedInstance();
    ~ManagedInstance() override;

    // The set of a class that keeps one; none in the base.
    virtual CachedAssociationSet* _getAssociationSet();
    virtual const CachedAssociationSet* _getAssociationSet() const;

    std::atomic<int32_t> _isRegistered;
};

class CachedInstance : public ManagedInstance {
protected:
    CachedInstance() = default;
    ~CachedInstance() override;
};

}  // namespace com::vantor::pelk::tirsa::framework

#endif
