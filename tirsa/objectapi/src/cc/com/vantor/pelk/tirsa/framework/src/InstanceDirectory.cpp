#include "com/vantor/pelk/tirsa/framework/InstanceDirectory.h"

#include "FrameworkLog.h"
#include "com/vantor/pelk/tirsa/api/InstanceCollector.h"
#include "com/vantor/pelk/tirsa/api/InstanceName.h"
#include "com/vantor/pelk/tirsa/api/SessionRef.h"
#include "com/vantor/pelk/tirsa/framework/CachedAssociation.h"
#include "com/vantor/pelk/tirsa/framework/FrameworkException.h"

namespace com::vantor::pelk::tirsa::framework {

InstanceDirectory::~InstanceDirectory() {}

InstanceDirectory::InstanceDirectoryRef InstanceDirectory::createInstanceDirectory(
    bool isAssociation)
{
    if (isAssociation)
        return InstanceDirectoryRef(new ListInstanceDirectory());
    return InstanceDirectoryRef(new HashInstanceDirectory());
}

HashInstanceDirectory::~HashInstanceDirectory() {}

ManagedInstanceRef HashInstanceDirectory::lookup(const std::string& name) const
{
    const auto found = _hashDict.find(name);
    return found == _hashDict.end() ? ManagedInstanceRef() : found->second;
}

void HashInstanceDirectory::getAllInstances(api::InstanceCollector& collector) const
{
    for (const auto& entry : _hashDict)
        collector.add(ManagedInstance::getInstanceRef(entry.second));
}

void HashInstanceDirectory::insert(const ManagedInstanceRef& instance)
{
    const std::string name = instance->instanceName();
    if (lookup(name))
        throw FrameworkException(FRAMEWORK_INSTANCE_ALREADY_REGISTERED_EXCEPTION);
    _hashDict.emplace(name, instance);
}

bool HashInstanceDirectory::remove(const ManagedInstanceRef& instance)
{
    const std::string name = instance->instanceName();
    FW_DEBUG("Removing " << name);
    if (_hashDict.erase(name) == 0) {
        FW_ERROR("Failed to remove " << name);
        return false;
    }
    return true;
}

ListInstanceDirectory::~ListInstanceDirectory() {}

ManagedInstanceRef ListInstanceDirectory::lookup(const std::string& name) const
{
    for (const ManagedInstanceRef& entry : _list)
        if (api::InstanceName::equal(name, entry->instanceName(), entry->getSession()))
            return entry;
    return ManagedInstanceRef();
}

void ListInstanceDirectory::getAllInstances(api::InstanceCollector& collector) const
{
    for (const ManagedInstanceRef& entry : _list)
        collector.add(ManagedInstance::getInstanceRef(entry));
}

void ListInstanceDirectory::insert(const ManagedInstanceRef& instanceRef)
{
    FW_ASSERT(NULL == lookup(instanceRef->instanceName()));
    _list.push_front(instanceRef);
}

bool ListInstanceDirectory::remove(const ManagedInstanceRef& instance)
{
    const std::string name = instance->instanceName();
    FW_DEBUG("Removing " << name);
    for (auto it = _list.begin(); it != _list.end(); ++it) {
        if ((*it)->instanceName() == name) {
            _list.erase(it);
            return true;
        }
    }
    FW_ERROR("Failed to remove " << name);
    return false;
}

void ListInstanceDirectory::unregisterAllAssociations()
{
    for (const ManagedInstanceRef& entry : _list) {
        CachedAssociation* association = dynamic_cast<CachedAssociation*>(entry.get());
        if (association != nullptr)
            association->removeReferencesToThisAssociation(false);
    }
    _list.clear();
}

}  // namespace com::vantor::pelk::tirsa::framework
