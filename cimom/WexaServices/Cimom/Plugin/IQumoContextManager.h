// qumo::IQumoContextManager: what the environment context handler plug-in's
// entry "getQumoContextManager" returns. It hands out the handler's
// components; each belongs to the handler and lives as long as the process.
#ifndef QUMO_IQUMOCONTEXTMANAGER_H
#define QUMO_IQUMOCONTEXTMANAGER_H

#include "IPlugin.h"
#include "IQumoCommunicationThread.h"

namespace qumo {

class IQumoSharedStore;
class IQumoContextUtilities;

class IQumoContextManager : public IPlugin {
public:
    // The peer communication thread; may be null.
    virtual IQumoCommunicationThread* getCommunicationThread() = 0;
    // The file store shared with a peer node.
    virtual IQumoSharedStore* getSharedStore() = 0;
    // The environment hooks, created on the first call; may be null.
    virtual IQumoContextUtilities* getContextUtilities() = 0;
    virtual void shutdown() = 0;
};

}  // namespace qumo

#endif
