// qumo::IQumoSharedStore: the context handler's file store shared with a
// peer node. Reached through IQumoContextManager::getSharedStore(); the
// handler owns the object.
#ifndef QUMO_IQUMOSHAREDSTORE_H
#define QUMO_IQUMOSHAREDSTORE_H

#include "WXNString.h"

class FileTransaction;

namespace qumo {

class IQumoSharedStore {
public:
    // A new transaction that replaces commitFile by temporaryFile on commit;
    // the caller owns it.
    virtual FileTransaction* createSharedStoreTransaction(const WXNString& temporaryFile,
                                                          const WXNString& commitFile) = 0;
    virtual ~IQumoSharedStore() {}
};

}  // namespace qumo

#endif
