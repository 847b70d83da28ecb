#include "QumoContextManager.h"

#include "QumoCommunicationThread.h"
#include "QumoContextUtilities.h"
#include "QumoSharedStore.h"

namespace qumo {

QumoContextManager* QumoContextManager::_instance = nullptr;
IQumoCommunicationThread* QumoContextManager::_communicationThreadInstance = nullptr;
IQumoContextUtilities* QumoContextManager::_contextUtilitiesInstance = nullptr;
IQumoSharedStore* QumoContextManager::_sharedStoreInstance = nullptr;

QumoContextManager::QumoContextManager() {}

QumoContextManager::~QumoContextManager()
{
    // The current singleton takes its components with it; one already shut
    // down leaves those of its successor alone.
    if (_instance == this)
        shutdown();
}

QumoContextManager* QumoContextManager::getInstance()
{
    if (_instance == nullptr)
        _instance = new QumoContextManager();
    return _instance;
}

void QumoContextManager::getPluginName(WXNString& rPluginName) const
{
    rPluginName = "QUMO ContextManager Plugin";
}

IQumoCommunicationThread* QumoContextManager::getCommunicationThread()
{
    if (_communicationThreadInstance == nullptr)
        _communicationThreadInstance = new QumoCommunicationThread();
    return _communicationThreadInstance;
}

IQumoSharedStore* QumoContextManager::getSharedStore()
{
    if (_sharedStoreInstance == nullptr)
        _sharedStoreInstance = new QumoSharedStore();
    return _sharedStoreInstance;
}

IQumoContextUtilities* QumoContextManager::getContextUtilities()
{
    if (_contextUtilitiesInstance == nullptr)
        _contextUtilitiesInstance = new QumoContextUtilities();
    return _contextUtilitiesInstance;
}

void QumoContextManager::shutdown()
{
    if (_communicationThreadInstance != nullptr) {
        // The stop hook is the default handler's own until the contract
        // carries it.
        if (QumoCommunicationThread* thread =
                dynamic_cast<QumoCommunicationThread*>(_communicationThreadInstance))
            thread->StopListenerThread();
        delete _communicationThreadInstance;
        _communicationThreadInstance = nullptr;
    }
    if (_contextUtilitiesInstance != nullptr) {
        delete _contextUtilitiesInstance;
        _contextUtilitiesInstance = nullptr;
    }
    if (_sharedStoreInstance != nullptr) {
        delete _sharedStoreInstance;
        _sharedStoreInstance = nullptr;
    }
    // Not deleted here: its owner's counted pointer still holds it.
    if (_instance == this)
        _instance = nullptr;
}

}  // namespace qumo
