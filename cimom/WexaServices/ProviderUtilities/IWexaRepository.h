// IWexaRepository: the object manager as a provider reaches back into it:
// read instances and classes, follow references and associations, create
// instances, call methods and test the class hierarchy, across all
// providers. Held through WXNSmrPtr<IWexaRepository>; the provider manager's
// repository implements it and says which threads may use it.
//
// Every operation has a default body (null, false, or for associators a
// result computed from references), which a derived class may call by name.
#ifndef IWEXA_REPOSITORY_H
#define IWEXA_REPOSITORY_H

#include "IWexaActualParameter.h"
#include "IWexaClass.h"
#include "IWexaInstanceName.h"
#include "IWexaObject.h"
#include "IWexaTransaction.h"
#include "IWexaValue.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

class IWexaRepository {
public:
    virtual ~IWexaRepository() = 0;

    virtual WXNSmrPtr<IWexaTransaction> startTransaction();
    virtual void endTransaction(WXNSmrPtr<IWexaTransaction> transaction);
    virtual WXNSmrPtr<IWexaObject> getInstance(WXNSmrPtr<IWexaInstanceName> instanceName);
    // Null when the class does not exist; a repository may also raise its
    // own exception for a namespace or class it does not know.
    virtual WXNSmrPtr<IWexaClass> getClass(WXNString nameSpace, WXNString className);
    virtual WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaObject> > > enumerateInstances(
        WXNString nameSpace, WXNString className);
    virtual WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaClass> > > enumerateClasses(WXNString nameSpace);
    virtual WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaObject> > > references(
        WXNSmrPtr<IWexaInstanceName> instanceName, WXNString resultClassName, WXNString role);
    // The far ends of the references of instanceName, as objects: never
    // null, never the source itself, each object once. Targets that cannot
    // be read are logged and left out; resultClassName is matched as a
    // case-blind part of the object's base-class text.
    virtual WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaObject> > > associators(
        WXNSmrPtr<IWexaInstanceName> instanceName, WXNString assocClassName,
        WXNString resultClassName, WXNString role, WXNString resultRole);
    virtual WXNSmrPtr<IWexaInstanceName> createInstance(WXNSmrPtr<IWexaObject> instance);
    virtual WXNSmrPtr<IWexaValue> executeMethod(WXNSmrPtr<IWexaInstanceName> instanceName,
                                                WXNString methodName,
                                                WXNParameterList inParameterList,
                                                WXNParameterList outParameterList);
    virtual bool isChildOf(const WXNString& nameSpace, const WXNString& childClass,
                           const WXNString& parentClass);

protected:
    IWexaRepository() {}

private:
    IWexaRepository(const IWexaRepository&);
    IWexaRepository& operator=(const IWexaRepository&);
};

#endif
