// CWexaRepository: the repository callback providers receive, answered from
// the provider registrations: the classes of a namespace and their
// metadata, class derivation, and the instances of "Wexa_Provider" in
// "root/vantor/qumo", one per registered provider. Instance, association
// and method operations are not routed to providers and answer nothing.
//
// Holds the manager that created it without owning it; the manager lives
// until process exit. Stateless otherwise: any thread may call it once the
// manager is built; every call builds its own result list.
#ifndef CWEXA_REPOSITORY_H
#define CWEXA_REPOSITORY_H

#include "IWexaRepository.h"

class WexaProviderPluginManager;

class CWexaRepository : public IWexaRepository {
public:
    explicit CWexaRepository(WexaProviderPluginManager* wexaProviderPluginManager);
    ~CWexaRepository() override;

    using IWexaRepository::associators;
    using IWexaRepository::createInstance;
    using IWexaRepository::executeMethod;
    using IWexaRepository::getInstance;
    using IWexaRepository::references;

    // A null transaction; ending one does nothing.
    WXNSmrPtr<IWexaTransaction> startTransaction() override;
    void endTransaction(WXNSmrPtr<IWexaTransaction> transaction) override;
    // Throws CIMOMException: status 3 for an unknown namespace, 6 for an
    // unknown class.
    WXNSmrPtr<IWexaClass> getClass(WXNString nameSpace, WXNString className) override;
    // Only "Wexa_Provider" in the server's namespace (status 3 or 5
    // otherwise): every provider record, loaded or not.
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaObject> > > enumerateInstances(
        WXNString nameSpace, WXNString className) override;
    // Every registered class of the namespace; status 3 when unknown.
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaClass> > > enumerateClasses(WXNString nameSpace) override;
    bool isChildOf(const WXNString& nameSpace, const WXNString& childClass,
                   const WXNString& parentClass) override;

    // The forms with a namespace: null results; associators an empty list.
    virtual WXNSmrPtr<IWexaObject> getInstance(WXNString nameSpace,
                                               WXNSmrPtr<IWexaInstanceName> instanceName);
    virtual WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaObject> > > references(
        WXNString nameSpace, WXNSmrPtr<IWexaInstanceName> instanceName, WXNString resultClassName,
        WXNString role);
    virtual WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaObject> > > associators(
        WXNString nameSpace, WXNSmrPtr<IWexaInstanceName> instanceName, WXNString assocClassName,
        WXNString resultClassName, WXNString role, WXNString resultRole);
    virtual WXNSmrPtr<IWexaInstanceName> createInstance(WXNString nameSpace,
                                                        WXNSmrPtr<IWexaObject> instance);
    virtual WXNSmrPtr<IWexaValue> executeMethod(WXNString nameSpace,
                                                WXNSmrPtr<IWexaInstanceName> instanceName,
                                                WXNString methodName,
                                                WXNParameterList inParameterList,
                                                WXNParameterList outParameterList);

private:
    CWexaRepository(const CWexaRepository&);
    CWexaRepository& operator=(const CWexaRepository&);

    WexaProviderPluginManager* _wexaProviderPluginManager;
};

#endif
