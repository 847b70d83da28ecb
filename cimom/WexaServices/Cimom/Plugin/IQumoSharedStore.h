// qumo::IQumoSharedStore: the context handler's file store shared with a
// peer node. Reached through IQumoContextManager::getSharedStore(); the
// handler owns the object.
#ifndef QUMO_IQUMOSHAREDSTORE_H
#define QUMO_IQUMOSHAREDSTORE_H

#include "WXNString.h"

class FileTransaction;
class QumoConfigManager;

namespace qumo {

class IQumoSharedStore {
public:
    // Hands the store the settings and their directory; false when it cannot
    // load its own configuration files.
    virtual bool SetConfigManager(QumoConfigManager* manager, const WXNString& configDirectory)
    {
        (void)manager;
        (void)configDirectory;
        return true;
    }
    // A new transaction that replaces commitFile by temporaryFile on commit;
    // the caller owns it.
    virtual FileTransaction* createSharedStoreTransaction(const WXNString& temporaryFile,
                                                          const WXNString& commitFile) = 0;
    // Makes sure the certificate-management settings file exists; the
    // default handler has nothing to do.
    virtual void createSSLSettingsFile() {}
    virtual ~IQumoSharedStore() {}
};

}  // namespace qumo

#endif
