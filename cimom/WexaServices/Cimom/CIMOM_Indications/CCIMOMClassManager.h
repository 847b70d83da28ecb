// CCIMOMClassManager: the legacy class manager. The server's start-up calls
// initialize once with its repository; the manager is created then and
// lives for the rest of the process. This form keeps the repository for the
// legacy class look-ups; the class tree is not built yet.
// initialize runs on the start-up thread; getInstance from any thread.
#ifndef CCIMOM_CLASS_MANAGER_H
#define CCIMOM_CLASS_MANAGER_H

#include "IWexaRepository.h"
#include "WXNSmrPtr.h"

class CCIMOMClassManager {
public:
    // Creates the one manager over the repository (a second call replaces
    // the repository).
    static void initialize(const WXNSmrPtr<IWexaRepository>& repository);
    // Null until initialize ran.
    static CCIMOMClassManager* getInstance();

    WXNSmrPtr<IWexaRepository> getRepository() const;

private:
    CCIMOMClassManager() {}
    CCIMOMClassManager(const CCIMOMClassManager&) = delete;
    CCIMOMClassManager& operator=(const CCIMOMClassManager&) = delete;

    WXNSmrPtr<IWexaRepository> _repository;
};

#endif
