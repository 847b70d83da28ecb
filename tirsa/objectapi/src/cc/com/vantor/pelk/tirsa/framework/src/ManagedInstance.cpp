#include "com/vantor/pelk/tirsa/framework/ManagedInstance.h"

#include "FrameworkLog.h"
#include "com/vantor/pelk/tirsa/api/InstanceCollector.h"
#include "com/vantor/pelk/tirsa/api/SessionRef.h"
#include "com/vantor/pelk/tirsa/framework/CachedAssociation.h"
#include "com/vantor/pelk/tirsa/framework/FrameworkException.h"

namespace com::vantor::pelk::tirsa::framework {

ManagedInstance::ManagedInstance() : _isRegistered(0)
{
    FW_DEBUG("ManagedInstance() - Instantiating a ManagedInstance");
}

ManagedInstance::~ManagedInstance() {}

CachedInstance::~CachedInstance() {}

CachedAssociationSet* ManagedInstance::_getAssociationSet()
{
    return nullptr;
}

const CachedAssociationSet* ManagedInstance::_getAssociationSet() const
{
    return nullptr;
}

void ManagedInstance::setIsRegistered(bool newState)
{
    if (newState && _isRegistered.load() == 0) {
        ++_isRegistered;
        FW_ASSERT_TEXT(_isRegistered.load() != 0, "_isRegistered");
    } else if (!newState && _isRegistered.load() != 0) {
        --_isRegistered;
        FW_ASSERT_TEXT(_isRegistered.load() == 0, "!_isRegistered");
    }
    const int32_t now = _isRegistered.load();
    FW_ASSERT_TEXT(0 == now || 1 == now, "!_isRegistered || 1 == _isRegistered");
}

void ManagedInstance::registerAssociation(const InstanceRef& association)
{
    CachedAssociationSet* set = _getAssociationSet();
    FW_ASSERT(NULL != set && "registering association when association set is NULL");
    set->add(association);
}

bool ManagedInstance::removeAssociations()
{
    bool result = true;
    const CachedAssociationSet* set = _getAssociationSet();
    if (set == nullptr)
        return true;
    CachedAssociationSetIterator it(*set);
    while (it.hasNext()) {
        const CachedAssociationRef association = it.next();
        FW_DEBUG("Removing association: " << association->instanceName());
        try {
            association->unRegisterInstance();
        } catch (const FrameworkException&) {
            result = false;
        }
    }
    return result;
}

bool ManagedInstance::removeReferencesToAssociation(bool isSelective,
                                                    const CachedAssociationRef& association)
{
    CachedAssociationSet* set = _getAssociationSet();
    if (set == nullptr)
        return false;
    return isSelective ? set->remove(association) : set->removeAll();
}

uint32_t ManagedInstance::getAssociationSetSize() const
{
    const CachedAssociationSet* set = _getAssociationSet();
    return set == nullptr ? 0 : set->size();
}

void ManagedInstance::relatedInsts(api::InstanceCollector& outputInstances,
                                   const api::ClassDef& assocClass, const std::string& sourceRole,
                                   const api::ClassDef& outputClass,
                                   const std::string& /*resultRole*/) const
{
    const CachedAssociationSet* set = _getAssociationSet();
    if (set == nullptr)
        return;
    const ConstInstanceRef self(this);
    set->relatedInsts(getSession(), outputInstances, assocClass, self, sourceRole, outputClass, "",
                      false);
}

void ManagedInstance::referencesInst(api::InstanceCollector& outputInstances,
                                     const api::ClassDef& assocClass,
                                     const std::string& sourceRole,
                                     const api::ClassDef& remoteClass) const
{
    const CachedAssociationSet* set = _getAssociationSet();
    if (set == nullptr)
        return;
    const ConstInstanceRef self(this);
    set->relatedInsts(getSession(), outputInstances, assocClass, self, sourceRole, remoteClass, "",
                      true);
}

InstanceRef ManagedInstance::getInstanceRef(const ManagedInstanceRef& instance)
{
    return InstanceRef(instance.get());
}

ManagedInstanceRef ManagedInstance::getManagedInstanceRef(const InstanceRef& instance)
{
    return ManagedInstanceRef(dynamic_cast<ManagedInstance*>(instance.get()));
}

bool ManagedInstance::isManagedInstance(const InstanceRef& instance)
{
    return dynamic_cast<const ManagedInstance*>(instance.get()) != nullptr;
}

bool ManagedInstance::isCachedAssociation(const ManagedInstanceRef& instance)
{
    return dynamic_cast<const CachedAssociation*>(instance.get()) != nullptr;
}

}  // namespace com::vantor::pelk::tirsa::framework
