// WQumo_Repository: the client of the repository instance (QUMO_Repository).
// Each member runs the extrinsic method of the same name on that instance
// through the process-wide CH client and returns the method's code (0 done,
// 1 not found or already stored, 2 missing argument, 3 store full); server
// and transport errors come as the client's exceptions. Every method has a
// transaction form and a digest form (digest, then transaction; a non-null
// transaction's own digest wins).
//
// Ownership: holds only the repository's object; shared through WXNSmrPtr.
// Thread-safety: no state besides that object; calls from several threads
// run independently through the shared CH client.
#ifndef WQUMO_REPOSITORY_H
#define WQUMO_REPOSITORY_H

#include "IWexaInstanceName.h"
#include "IWexaObject.h"
#include "IWexaTransaction.h"
#include "IWexaValue.h"
#include "WXNScalarTypes.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

class WQumo_Repository {
public:
    typedef WXNSmrPtr<IWexaTransaction> Transaction;
    typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaObject> > > ObjectList;
    typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<WQumo_Repository> > > RepositoryList;

    // Makes the process-wide CH client (loop-back, default secure port, no
    // digest) unless one exists, then keeps the object.
    explicit WQumo_Repository(const WXNSmrPtr<IWexaObject>& object);
    // Keeps the value's object; the CH client must exist before a call.
    explicit WQumo_Repository(const WXNSmrPtr<IWexaValue>& value);
    ~WQumo_Repository();

    WXNSmrPtr<IWexaObject> getWXNObject() const;
    WXNString serviceID() const;
    // One wrapper per object, in order; a null list gives an empty list.
    static RepositoryList Wrap(const ObjectList& objects);

    WXNuint32 hasInstance(Transaction txn, WXNSmrPtr<IWexaInstanceName> instanceName,
                          bool& result);
    WXNuint32 getInstance(Transaction txn, WXNSmrPtr<IWexaInstanceName> instanceName,
                          WXNSmrPtr<IWexaObject>& result);
    WXNuint32 getInstances(Transaction txn, const WXNString& namespaceName,
                           const WXNString& className, ObjectList& results);
    WXNuint32 addInstance(Transaction txn, WXNSmrPtr<IWexaObject> inst);
    WXNuint32 removeInstance(Transaction txn, WXNSmrPtr<IWexaInstanceName> instanceName);
    WXNuint32 replaceInstance(Transaction txn, WXNSmrPtr<IWexaObject> inst);
    WXNuint32 dontUseThisPurge(Transaction txn);
    WXNuint32 dontUseThisDelete(Transaction txn);
    WXNuint32 dontUseThisRevert(Transaction txn);

    WXNuint32 hasInstance(WXNSmrPtr<IWexaInstanceName> instanceName, bool& result,
                          const WXNString& digest, Transaction txn);
    WXNuint32 getInstance(WXNSmrPtr<IWexaInstanceName> instanceName,
                          WXNSmrPtr<IWexaObject>& result, const WXNString& digest,
                          Transaction txn);
    WXNuint32 getInstances(const WXNString& namespaceName, const WXNString& className,
                           ObjectList& results, const WXNString& digest, Transaction txn);
    WXNuint32 addInstance(WXNSmrPtr<IWexaObject> inst, const WXNString& digest, Transaction txn);
    WXNuint32 removeInstance(WXNSmrPtr<IWexaInstanceName> instanceName, const WXNString& digest,
                             Transaction txn);
    WXNuint32 replaceInstance(WXNSmrPtr<IWexaObject> inst, const WXNString& digest,
                              Transaction txn);
    WXNuint32 dontUseThisPurge(const WXNString& digest, Transaction txn);
    WXNuint32 dontUseThisDelete(const WXNString& digest, Transaction txn);
    WXNuint32 dontUseThisRevert(const WXNString& digest, Transaction txn);

private:
    WQumo_Repository();
    WQumo_Repository(const WQumo_Repository&);
    WQumo_Repository& operator=(const WQumo_Repository&);

    struct Call;
    WXNuint32 run(Call& call);
    WXNuint32 callHasInstance(Call& call, WXNSmrPtr<IWexaInstanceName> instanceName, bool& result);
    WXNuint32 callGetInstance(Call& call, WXNSmrPtr<IWexaInstanceName> instanceName,
                              WXNSmrPtr<IWexaObject>& result);
    WXNuint32 callGetInstances(Call& call, const WXNString& namespaceName,
                               const WXNString& className, ObjectList& results);
    WXNuint32 callWithInstance(Call& call, WXNSmrPtr<IWexaObject> inst);
    WXNuint32 callWithName(Call& call, WXNSmrPtr<IWexaInstanceName> instanceName);

    WXNSmrPtr<IWexaObject> _wxnObject;
};

#endif
