// QUMO_Repository: the one instance of the repository class in
// root/vantor/qumo. Its key property is serviceID; its nine extrinsic
// methods (hasInstance, getInstance, getInstances, addInstance,
// removeInstance, replaceInstance, dontUseThisPurge, dontUseThisDelete,
// dontUseThisRevert) are answered by the instance store it owns and return
// the store's codes as uint32 values. An embedded instance or a reference
// that arrives without a namespace (as CIM-XML carries them) is placed in
// root/vantor/qumo, the instance named after its class's key properties.
//
// Only callers inside the server and callers the server authorizes for the
// class's methods reach the store; anyone else gets CIM_ERR_ACCESS_DENIED.
// Owned by the instance manager it is registered with (shared pointer). No
// lock of its own: the store serialises the methods, which run on any
// request thread.
#ifndef QUMO_REPOSITORY_H
#define QUMO_REPOSITORY_H

#include <cstdint>

#include "Class.h"
#include "IProviderContext.h"
#include "Instance.h"
#include "RepositoryStore.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

namespace qumo {
namespace pf {
class Context;
class InstanceManager;
}
}

class QUMO_Repository : public qumo::pf::Instance {
public:
    static const WXNString ClassName;
    static const uint32_t NumberOfProperties;
    static const uint32_t NumberOfMethods;
    static const bool IsAssociation;
    static const WXNString NameSpace;
    static const WXNString DefaultServiceID;

    // Loads the store through the provider context of the manager's provider.
    explicit QUMO_Repository(qumo::pf::InstanceManager& manager);
    QUMO_Repository(qumo::pf::InstanceManager& manager, const WXNString& serviceID);
    ~QUMO_Repository() override;

    const WXNString& getClassName() const override;
    WXNString getBaseClasses() const override;
    size_t getNumberOfProperties(bool includeBaseclass = false) const override;
    WXNProperty getPropertyAt(size_t position, bool includeBaseclass = false) override;
    WXNProperty getPropertyByName(const WXNString& name, bool includeBaseclass = false) override;
    // A name none of the nine matches (any letter case) gives a null value.
    WXNValue executeMethod(const WXNString& method, WXNParameterList inParameters,
                           WXNParameterList& outParameters, const WXNTransaction& txn) override;
    void update(qumo::pf::Context* context) override;
    void updateInstance(qumo::pf::Context* context) override;
    WXNObjectList associators(const WXNString& assocClass, const WXNString& resultClass,
                              bool& handled, qumo::pf::Context* context) override;
    void destroy() override;
    using qumo::pf::Instance::destroy;
    void associate(const WXNString& assocClassName,
                   WXNSmrPtr<qumo::pf::Instance> associationInstance) override;
    void disAssociate(const WXNString& assocClassName,
                      WXNSmrPtr<qumo::pf::Instance> associationInstance) override;
    virtual WXNString getKey() const;
    virtual void notifyObservers();
    virtual void removeFromObjectTable();

    bool operator==(const IWexaObject& rhs) const;
    static WXNSmrPtr<qumo::pf::Instance> createInstance();
    static qumo::pf::InstanceList createAllInstances();
    WXNInstanceName createInstanceName(qumo::pf::Context* context);
    // The new instance, named and registered with the manager.
    static WXNSmrPtr<qumo::pf::Instance> create(qumo::pf::InstanceManager& manager,
                                                qumo::pf::Context* context);

    const WXNString& serviceID() const { return _serviceID; }
    RepositoryStore& store() { return _store; }

private:
    typedef WXNValue (QUMO_Repository::*Handler)(WXNParameterList& in, WXNParameterList& out,
                                                  WXNTransaction& txn);
    struct MethodEntry {
        const char* name;
        Handler handler;
    };
    static const MethodEntry Methods[];

    static int _getPropertyIndex(const WXNString& name);
    static WXNString _getPropertyName(size_t index);
    void updatePropertyValues(qumo::pf::Context* context, WXNString& serviceID);
    void _buildAssociators();
    qumo::IProviderContext& providerContext() const;
    // The in-parameter's reference as the store files it: its class and keys,
    // in its own namespace or else in this one.
    WXNInstanceName namedReferenceOf(const WXNParameterList& in, const char* name) const;
    // The in-parameter's embedded instance, named when it came without a name.
    WXNObject namedObjectOf(const WXNParameterList& in, const char* name) const;
    void checkCaller(const WXNString& method, const WXNTransaction& txn) const;

    WXNValue _hasInstance(WXNParameterList& in, WXNParameterList& out, WXNTransaction& txn);
    WXNValue _getInstance(WXNParameterList& in, WXNParameterList& out, WXNTransaction& txn);
    WXNValue _getInstances(WXNParameterList& in, WXNParameterList& out, WXNTransaction& txn);
    WXNValue _addInstance(WXNParameterList& in, WXNParameterList& out, WXNTransaction& txn);
    WXNValue _removeInstance(WXNParameterList& in, WXNParameterList& out, WXNTransaction& txn);
    WXNValue _replaceInstance(WXNParameterList& in, WXNParameterList& out, WXNTransaction& txn);
    WXNValue _dontUseThisPurge(WXNParameterList& in, WXNParameterList& out, WXNTransaction& txn);
    WXNValue _dontUseThisDelete(WXNParameterList& in, WXNParameterList& out, WXNTransaction& txn);
    WXNValue _dontUseThisRevert(WXNParameterList& in, WXNParameterList& out, WXNTransaction& txn);

    WXNString _serviceID;
    RepositoryStore _store;
};

#endif
