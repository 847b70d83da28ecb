// qumo::IQumoContextManager: what the environment context handler plug-in's
// entry "getQumoContextManager" returns. It hands out the handler's
// components; each belongs to the handler and lives until its shutdown.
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
    // The server's shutdown ends the handler's parts here, once; the
    // manager itself belongs to the plug-in loader, never to the handler.
    virtual void shutdown() = 0;
};

}  // namespace qumo

#endif
