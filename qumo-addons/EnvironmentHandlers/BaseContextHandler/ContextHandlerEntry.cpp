// The plug-in's C entry: the loader finds it by name and keeps the answer
// for the life of the process.
#include "QumoContextManager.h"

extern "C" __attribute__((visibility("default"))) qumo::IQumoContextManager* getQumoContextManager()
{
    return qumo::QumoContextManager::getInstance();
}
