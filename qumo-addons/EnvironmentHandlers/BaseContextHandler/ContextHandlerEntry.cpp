// The plug-in's C entry: the loader finds it by name and keeps the answer
// for the life of the process. It returns the plug-in base, the type the
// loader calls every entry through.
#include "QumoContextManager.h"

extern "C" __attribute__((visibility("default"))) qumo::IPlugin* getQumoContextManager()
{
    return qumo::QumoContextManager::getInstance();
}
