// qumo::QumoContextManager: the default context handler's manager, a
// process-wide singleton handed out by the plug-in entry
// getQumoContextManager. It creates each of its three components on first
// request and keeps it until shutdown(), which deletes the components and
// lets go of the singleton; a later request starts afresh. The object
// itself belongs to whoever holds the pointer the entry handed out (the
// plug-in loader's counted pointer) and ends with its last reference,
// ending its components too if it was not shut down.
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
    // Stops and deletes the components and lets go of the singleton; this
    // object stays its owner's, and a getter called on it later makes a
    // fresh component.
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
