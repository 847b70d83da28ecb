#include "CCIMOMClassManager.h"

#include <atomic>

namespace {
std::atomic<CCIMOMClassManager*> instance(nullptr);
}

void CCIMOMClassManager::initialize(const WXNSmrPtr<IWexaRepository>& repository)
{
    CCIMOMClassManager* manager = instance.load();
    if (manager == nullptr) {
        manager = new CCIMOMClassManager();
        manager->_repository = repository;
        instance.store(manager);
        return;
    }
    manager->_repository = repository;
}

CCIMOMClassManager* CCIMOMClassManager::getInstance()
{
    return instance.load();
}

WXNSmrPtr<IWexaRepository> CCIMOMClassManager::getRepository() const
{
    return _repository;
}
