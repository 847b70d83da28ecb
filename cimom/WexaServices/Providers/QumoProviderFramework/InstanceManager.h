// qumo::pf::InstanceManager: the in-memory registry of one framework
// provider: its classes (each with one instance directory), the registered
// instances, and the links from a class's directory to the association
// classes that may reference its instances. Registration and removal raise
// the creation and deletion indications through the owning provider.
//
// A member of its provider, made only by it, and never copied. Shares the
// classes, directories and instances it holds. No lock: a caller that
// changes the registry (register, deregister, purge, associate) while other
// threads read it serialises those changes itself. Walks go over copies of
// the directory lists, so callbacks may change the registry safely.
#ifndef QUMO_PF_INSTANCE_MANAGER_H
#define QUMO_PF_INSTANCE_MANAGER_H

#include <ctime>

#include "Class.h"
#include "ClassDirectory.h"
#include "ICollector.h"
#include "IWexaInstanceName.h"
#include "IWexaObject.h"
#include "IWexaRepository.h"
#include "IWexaValue.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

namespace qumo {
namespace pf {

class Instance;
class InstanceDirectory;
class Provider;

class InstanceManager {
public:
    typedef ICollector<WXNSmrPtr<IWexaObject> > IInstanceCollector;
    typedef ICollector<WXNSmrPtr<IWexaValue> > IValueCollector;
    typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > > WXNValueList;

    // Registry.
    void registerClass(const WXNSmrPtr<Class>& classDeclaration);
    WXNSmrPtr<Class> lookupClass(const WXNString& className) const;
    // Throws Exception 0x4501 for an undeclared class.
    void registerInstance(const WXNSmrPtr<Instance>& instance);
    bool deregisterInstance(const WXNSmrPtr<Instance>& instance);
    void enumerateInstances(IInstanceCollector& results, const WXNString& className);
    WXNObjectList enumerateInstances(const WXNString& className);
    WXNObject getInstance(const WXNInstanceName& path);
    WXNSmrPtr<Instance> getPFInstance(const WXNInstanceName& path, Instance* pfInstancePtr);
    WXNObject createInstance(const WXNInstanceName& path);
    void purge(const WXNString& className, time_t timeStamp);
    void purge(WXNSmrPtr<Instance> pfInstance, time_t timeStamp, bool isPrune,
               bool useIsAssocFlag, bool isAssoc);
    void purge(WXNValueList& instances, time_t timeStamp);
    Provider* getProvider() { return _provider; }
    const Provider* getProvider() const { return _provider; }

    // Associations.
    void addAssociation(const WXNString& className, const WXNString& associationClassName);
    void associate(WXNValue& instanceValue1, WXNValue& instanceValue2,
                   const WXNSmrPtr<Instance>& associationInstance,
                   const WXNString& assocClassName, bool resolveInstance1,
                   bool resolveInstance2);
    void disAssociate(const WXNValue& assocInstanceValue,
                      const WXNSmrPtr<Instance>& associationInstance,
                      const WXNString& assocClassName) const;
    void removeAssociations(const WXNSmrPtr<Instance>& instance,
                            const WXNSmrPtr<Class>& classDeclaration,
                            const WXNSmrPtr<InstanceDirectory>& directory);
    WXNSmrPtr<Instance> getAssociation(const WXNString& associationClassName,
                                       const WXNString& propertyNameLeft,
                                       const WXNString& propertyNameRight,
                                       const WXNInstanceName& instanceNameLeft,
                                       const WXNInstanceName& instanceNameRight);
    void references(IInstanceCollector& results, const WXNInstanceName& objectPath,
                    const WXNString& resultClassName, const WXNString& role);
    WXNObjectList references(WXNInstanceName objectPath, const WXNString& resultClassName,
                             const WXNString& role);
    void associators(IValueCollector& results, const WXNString& nameSpace,
                     const WXNInstanceName& objectPath, const WXNString& assocClassName,
                     const WXNString& role, const WXNString& resultRole,
                     const WXNString& resultClassName,
                     const WXNSmrPtr<IWexaRepository>& repository);
    void associators(IValueCollector& results, const WXNInstanceName& objectPath,
                     const WXNString& assocClassName, const WXNString& resultClassName);
    WXNValueList associators(WXNInstanceName objectPath, const WXNString& assocClassName,
                             const WXNString& resultClassName);
    // Nothing calls it: a new, empty list.
    WXNValueList associators(const WXNString& nameSpace, const WXNInstanceName& objectPath,
                             const WXNString& assocClassName, const WXNString& role,
                             const WXNString& resultRole, const WXNString& resultClassName,
                             const WXNSmrPtr<IWexaRepository>& repository);

private:
    friend class Provider;

    InstanceManager();
    ~InstanceManager();
    InstanceManager(const InstanceManager&) = delete;
    InstanceManager& operator=(const InstanceManager&) = delete;

    void setProvider(Provider* provider) { _provider = provider; }
    void generateIndications(const WXNSmrPtr<Instance>& instance, bool isCreate);
    void _findReferenceObjects(const WXNInstanceName& objectPath,
                               const WXNString& associationClassName, const WXNString& role,
                               IInstanceCollector& results);
    void resolveEnd(WXNValue& value);
    void filteredReferenceEnds(IValueCollector& results, const WXNString& nameSpace,
                               const WXNInstanceName& objectPath,
                               const WXNString& assocClassName, const WXNString& role,
                               const WXNString& resultRole, const WXNString& resultClassName,
                               const WXNSmrPtr<IWexaRepository>& repository);
    void listPassEnds(IValueCollector& results, const WXNObjectList& associations,
                      const WXNString& nameSpace, const WXNInstanceName& objectPath,
                      const WXNString& role, const WXNString& resultRole,
                      const WXNString& resultClassName,
                      const WXNSmrPtr<IWexaRepository>& repository);

    Provider* _provider;
    ClassDirectory _classDirectory;
};

}  // namespace pf
}  // namespace qumo

#endif
