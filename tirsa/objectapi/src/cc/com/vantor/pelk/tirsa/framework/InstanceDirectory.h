// The cached instances of one class: a map keyed by instance name without
// regard to case for ordinary classes (HashInstanceDirectory), a list with
// the newest entry first for association classes (ListInstanceDirectory),
// whose lookups compare decoded key bindings and whose removals compare the
// exact name text. No lock of their own: callers hold the session lock.
#ifndef COM_VANTOR_PELK_TIRSA_FRAMEWORK_INSTANCEDIRECTORY_H
#define COM_VANTOR_PELK_TIRSA_FRAMEWORK_INSTANCEDIRECTORY_H

#include <list>
#include <map>
#include <string>

#include "com/vantor/pelk/bexl/mem/RcoRef.h"
#include "com/vantor/pelk/bexl/mem/RefCntObject.h"
#include "com/vantor/pelk/bexl/type/StringOps.h"
#include "com/vantor/pelk/tirsa/framework/ManagedInstance.h"

namespace com::vantor::pelk::tirsa::api {
class InstanceCollector;
}

namespace com::vantor::pelk::tirsa::framework {

class InstanceDirectory : public virtual bexl::mem::RefCntObject {
public:
    typedef framework::ManagedInstanceRef ManagedInstanceRef;
    typedef bexl::mem::RcoRef<InstanceDirectory> InstanceDirectoryRef;

    virtual ManagedInstanceRef lookup(const std::string& name) const = 0;
    virtual void getAllInstances(api::InstanceCollector& collector) const = 0;
    virtual void insert(const ManagedInstanceRef& instance) = 0;
    virtual bool remove(const ManagedInstanceRef& instance) = 0;

    // A list for an association class, a map otherwise; empty.
    static InstanceDirectoryRef createInstanceDirectory(bool isAssociation);

protected:
    InstanceDirectory() = default;
    ~InstanceDirectory() override;
};

class HashInstanceDirectory : public InstanceDirectory {
public:
    HashInstanceDirectory() = default;

    ManagedInstanceRef lookup(const std::string& name) const override;
    void getAllInstances(api::InstanceCollector& collector) const override;
    // FrameworkException 100 for a name already held (in any case).
    void insert(const ManagedInstanceRef& instance) override;
    // Erases the entry keyed by the instance's name, whatever it holds.
    bool remove(const ManagedInstanceRef& instance) override;

protected:
    ~HashInstanceDirectory() override;

private:
    std::map<std::string, ManagedInstanceRef, bexl::type::StringLessIgnoreCase> _hashDict;
};

class ListInstanceDirectory : public InstanceDirectory {
public:
    ListInstanceDirectory() = default;

    ManagedInstanceRef lookup(const std::string& name) const override;
    void getAllInstances(api::InstanceCollector& collector) const override;
    // Asserts that no entry matches the name.
    void insert(const ManagedInstanceRef& instance) override;
    bool remove(const ManagedInstanceRef& instance) override;
    // Each cached association leaves the sets of its ends; then the list
    // is emptied.
    void unregisterAllAssociations();

protected:
    ~ListInstanceDirectory() override;

private:
    std::list<ManagedInstanceRef> _list;
};

}  // namespace com::vantor::pelk::tirsa::framework

#endif
