// qumo::QumoSharedStore: the default file store "shared" with a peer node.
// A stand-alone node has no peer, so nothing is stored remotely: files are
// neither fetched nor put, and a store transaction is a plain local
// FileTransaction. Owned by QumoContextManager; every operation may be
// called from any thread except GetHandlerImp, whose first call the server
// makes on its main thread if at all.
// Hooks carry no "override" so that they bind as the contract grows.
#ifndef QUMO_QUMOSHAREDSTORE_H
#define QUMO_QUMOSHAREDSTORE_H

#include "ContextHandlerRecords.h"
#include "IQumoSharedStore.h"
#include "WXNString.h"

class QumoConfigManager;

namespace qumo {

class QumoSharedStore : public virtual IQumoSharedStore {
public:
    QumoSharedStore();
    ~QumoSharedStore();

    // False: nothing to delete remotely.
    virtual bool deleteFile(const WXNString& name);
    // -1, buffer and size untouched: the caller reads the file itself.
    virtual long getFile(const WXNString& name, void** buffer, unsigned long* size);
    virtual void releaseBuffer(void* buffer);
    // True: there are no shared configuration files to load.
    virtual bool SetConfigManager(QumoConfigManager* manager, const WXNString& configDirectory);
    // False.
    virtual bool putFile(const WXNString& source, const WXNString& target, int flags);
    // False, outputs untouched.
    virtual bool GetPeerInformation(WXNString& first, WXNString& second, WXNString& third,
                                    WXNString& fourth, WXNString& fifth);
    // A new FileTransaction(temporaryFile, commitFile); the caller owns it.
    virtual FileTransaction* createSharedStoreTransaction(const WXNString& temporaryFile,
                                                          const WXNString& commitFile);
    virtual void createSSLSettingsFile();
    // Created on the first call; owned by this object.
    virtual QumoSharedStoreImp* GetHandlerImp();

private:
    QumoSharedStore(const QumoSharedStore&);
    QumoSharedStore& operator=(const QumoSharedStore&);

    QumoSharedStoreImp* _imp;
};

}  // namespace qumo

#endif
