// qumo::QumoContextManager: the default context handler's manager, a
// process-wide singleton handed out by the plug-in entry
// getQumoContextManager. It creates each of its three components on first
// request and keeps it until shutdown(), which deletes the components and
// then the manager itself; a later request starts afresh.
//
// Thread-safety: none of its own. The server asks for the manager and its
// components on its main thread before it starts any other thread, so the
// first-use creation needs no lock; afterwards the getters only read.
#ifndef QUMO_QUMOCONTEXTMANAGER_H
#define QUMO_QUMOCONTEXTMANAGER_H

#include "IQumoCommunicationThread.h"
#include "IQumoContextManager.h"
#include "IQumoContextUtilities.h"
#include "IQumoSharedStore.h"

namespace qumo {

class QumoContextManager : public virtual IQumoContextManager {
public:
    static QumoContextManager* getInstance();

    void getPluginName(WXNString& rPluginName) const override;
    IQumoCommunicationThread* getCommunicationThread() override;
    IQumoSharedStore* getSharedStore() override;
    IQumoContextUtilities* getContextUtilities() override;
    // Stops and deletes the components, then deletes this object; nothing
    // may use the manager afterwards.
    void shutdown() override;

private:
    QumoContextManager();
    QumoContextManager(const QumoContextManager&);
    QumoContextManager& operator=(const QumoContextManager&);
    ~QumoContextManager() override;

    static QumoContextManager* _instance;
    static IQumoCommunicationThread* _communicationThreadInstance;
    static IQumoContextUtilities* _contextUtilitiesInstance;
    static IQumoSharedStore* _sharedStoreInstance;
};

}  // namespace qumo

#endif
