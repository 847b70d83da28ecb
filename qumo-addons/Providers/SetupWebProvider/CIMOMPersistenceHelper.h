// CIMOMPersistenceHelper: the storage system's persistent files as the
// setup pages see them. Nothing serves them in this system, so removing
// them gives no result object. Static members only; safe on any thread.
#ifndef CIMOM_PERSISTENCE_HELPER_H
#define CIMOM_PERSISTENCE_HELPER_H

#include "WXNSmrPtr.h"

class IWexaValue;

class CIMOMPersistenceHelper {
public:
    static WXNSmrPtr<IWexaValue> destroyAllFiles();

private:
    CIMOMPersistenceHelper() = delete;
};

#endif
