#include "com/vantor/pelk/tirsa/framework/CachedAssociation.h"

#include "FrameworkLog.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/InstanceCollector.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "com/vantor/pelk/tirsa/framework/ExternalInstance.h"
#include "com/vantor/pelk/tirsa/framework/InstanceManager.h"
#include "com/vantor/pelk/tirsa/framework/Session.h"

namespace com::vantor::pelk::tirsa::framework {

const char* const CachedAssociation::CLASS_NAME = "CachedAssociation";

namespace {

using api::Type;

bool isReference(const api::Property& property)
{
    return property.getDefinition().getType().getType() == Type::TYPE_REFERENCE;
}

// Calls visit with each reference property of the instance, in order.
template <class Visit>
void forEachReference(const api::Instance& instance, Visit visit)
{
    const CI_AutoPtr_U<api::ConstPropertyIterator> it = instance.getProperties(false);
    while (it->hasNext()) {
        const api::Property& property = it->next();
        if (isReference(property))
            visit(property);
    }
}

}  // namespace

CachedAssociation::~CachedAssociation() {}

CachedAssociationRef CachedAssociation::getCachedAssociationRef(const InstanceRef& instance)
{
    return CachedAssociationRef(dynamic_cast<CachedAssociation*>(instance.get()));
}

bool CachedAssociation::removeReferencesToThisAssociation(bool isSelective)
{
    FW_DEBUG("removeReferencesTo " << instanceName());
    const CachedAssociationRef self(this);
    const api::SessionRef mySession = getSession();
    const Session::SessionRef providerSession = Session::getSessionRef(mySession);
    FW_ASSERT(NULL != providerSession);
    InstanceManager& manager = providerSession->getInstanceManager();
    bool result = true;
    forEachReference(*this, [&](const api::Property& property) {
        const InstanceRef referenced = property.getValue().getReference();
        if (referenced->getSession() == mySession) {
            const ManagedInstanceRef ref = ManagedInstance::getManagedInstanceRef(referenced);
            FW_ASSERT(NULL != ref);
            FW_DEBUG("removing references from " << referenced->instanceName());
            if (!ref->removeReferencesToAssociation(isSelective, self)) {
                FW_ERROR("failed removing references from " << referenced->instanceName());
                result = false;
            }
            return;
        }
        const InstanceRef externalInstance = manager.lookupExternalInstance(referenced);
        FW_ASSERT(NULL != externalInstance || !isSelective);
        if (!externalInstance)
            return;
        const ManagedInstanceRef ref = ManagedInstance::getManagedInstanceRef(externalInstance);
        FW_ASSERT(NULL != ref);
        FW_DEBUG("removing references from external instance " << referenced->instanceName());
        if (!ref->removeReferencesToAssociation(isSelective, self)) {
            FW_ERROR("failed removing references from external instance "
                     << referenced->instanceName());
            result = false;
        }
        // An external instance stays registered only while some cached
        // association refers to it.
        if (ref->isManagedInstanceRegistered() &&
            ExternalInstance::getExternalInstanceRef(externalInstance) &&
            ref->getAssociationSetSize() == 0)
            ref->unRegisterInstance();
    });
    return result;
}

CachedAssociationData::~CachedAssociationData() {}

bool CachedAssociationRefLess::operator()(const CachedAssociationDataRef& a,
                                          const CachedAssociationDataRef& b) const
{
    return bexl::type::StringOps::compareIgnoreCase(a->associationRef->instanceName(),
                                                    b->associationRef->instanceName()) < 0;
}

std::string findResultRole(const CachedAssociationDataRef& entry, const std::string& role)
{
    for (const auto& reference : entry->associationReferences)
        if (reference.first != role)
            return reference.first;
    return std::string();
}

CachedAssociationSet::~CachedAssociationSet() {}

bool CachedAssociationSet::add(const InstanceRef& association)
{
    const CachedAssociationDataRef entry(new CachedAssociationData());
    entry->associationRef = CachedAssociation::getCachedAssociationRef(association);
    FW_ASSERT_TEXT(NULL != entry->associationRef, "NULL != associationDataRef->associationRef");
    forEachReference(*association, [&](const api::Property& property) {
        entry->associationReferences.emplace(property.getName(),
                                             property.getValue().getReference()->instanceName());
    });
    const api::ClassDef* cls = &association->getClass();
    auto found = _classmap.find(cls);
    if (found == _classmap.end()) {
        const auto inserted = _classmap.emplace(cls, std::make_unique<PerClassSet>());
        FW_ASSERT(inserted.second);
        found = inserted.first;
    }
    PerClassSet* associationSet = found->second.get();
    FW_ASSERT(NULL != associationSet);
    return associationSet->insert(entry).second;
}

bool CachedAssociationSet::remove(const CachedAssociationRef& association)
{
    const CachedAssociationDataRef probe(new CachedAssociationData());
    probe->associationRef = association;
    const auto found = _classmap.find(&association->getClass());
    if (found == _classmap.end())
        return false;
    const bool erased = found->second->erase(probe) != 0;
    if (found->second->empty())
        _classmap.erase(found);
    return erased;
}

bool CachedAssociationSet::removeAll()
{
    _classmap.clear();
    return true;
}

uint32_t CachedAssociationSet::size() const
{
    uint32_t total = 0;
    for (const auto& entry : _classmap)
        total += static_cast<uint32_t>(entry.second->size());
    return total;
}

void CachedAssociationSet::relatedInsts(const api::SessionRef& providerSession,
                                        api::InstanceCollector& outputInstances,
                                        const api::ClassDef& assocClass,
                                        const ConstInstanceRef& sourceInstance,
                                        const std::string& sourceRole,
                                        const api::ClassDef& /*resultClass*/,
                                        const std::string& resultRole,
                                        bool isGetAssociationInstances) const
{
    FW_ASSERT(providerSession && providerSession == sourceInstance->getSession());
    const Session::SessionRef currentSession = Session::getSessionRef(providerSession);
    FW_ASSERT(NULL != currentSession);
    const std::string sourceName = sourceInstance->instanceName();
    FW_DEBUG("CachedAssociationSet::relatedInst assocClass " << assocClass.getName()
                                                             << " source instance " << sourceName);
    FW_DEBUG("Session: " << currentSession->instanceName());
    for (const auto& classEntry : _classmap) {
        if (!classEntry.first->isA(assocClass))
            continue;
        FW_DEBUG("Found matching assoc class: " << classEntry.first->getFqName());
        for (const CachedAssociationDataRef& entry : *classEntry.second) {
            const CachedAssociationRef& assoc = entry->associationRef;
            FW_ASSERT(assoc->getClass().isA(assocClass));
            FW_DEBUG("Found matching assoc class: " << assoc->instanceName());
            for (const auto& reference : entry->associationReferences) {
                const std::string& role = reference.first;
                FW_DEBUG("*** checking role '" << role << "'");
                FW_DEBUG("         against '" << sourceRole << "'");
                if (!sourceRole.empty() &&
                    bexl::type::StringOps::compareIgnoreCase(role, sourceRole) != 0)
                    continue;
                FW_DEBUG("*** comparing '" << reference.second << "'");
                FW_DEBUG("         with '" << sourceName << "'");
                if (reference.second != sourceName)
                    continue;
                FW_DEBUG("Found a matching reference: " << reference.second);
                std::string remoteRole = resultRole;
                if (remoteRole.empty())
                    remoteRole = findResultRole(entry, role);
                if (remoteRole.empty()) {
                    FW_ERROR("Didn't find the remote role for " << reference.second);
                } else {
                    const api::FoundProperty remote = assoc->findProperty(remoteRole);
                    InstanceRef remoteInstance;
                    if (remote != nullptr && remote->getValue().getType().getType() ==
                                                 Type::TYPE_REFERENCE)
                        remoteInstance = remote->getValue().getReference();
                    if (remoteInstance) {
                        if (isGetAssociationInstances)
                            outputInstances.add(InstanceRef(assoc.get()));
                        else
                            outputInstances.add(remoteInstance);
                    } else {
                        FW_ERROR("Didn't find the remote ref for " << reference.second
                                                                  << " remote role: "
                                                                  << remoteRole);
                    }
                }
                break;
            }
        }
    }
}

CachedAssociationSetIterator::CachedAssociationSetIterator(const CachedAssociationSet& set)
    : _map_current(set._classmap.begin()), _map_end(set._classmap.end()), _hasNext(false)
{
    if (_map_current != _map_end)
        enterClass();
}

void CachedAssociationSetIterator::enterClass()
{
    _current = _map_current->second->begin();
    _end = _map_current->second->end();
    FW_ASSERT(_current != _end);
    _hasNext = true;
    ++_map_current;
}

bool CachedAssociationSetIterator::hasNext() const
{
    return _hasNext;
}

CachedAssociationRef CachedAssociationSetIterator::next()
{
    if (!_hasNext)
        throwNoMoreElements();
    const CachedAssociationRef taken = (*_current)->associationRef;
    ++_current;
    if (_current == _end) {
        // Leaves the class before its entry is handed out, so the caller
        // may remove it, class entry and all.
        _hasNext = false;
        if (_map_current != _map_end)
            enterClass();
    }
    return taken;
}

}  // namespace com::vantor::pelk::tirsa::framework
