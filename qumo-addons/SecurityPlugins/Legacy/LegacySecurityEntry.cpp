// The plug-in's C entry: the loader calls it once and owns the manager.
// An exception from building the manager passes to the loader.
#include "LegacySecurityManager.h"

extern "C" __attribute__((visibility("default"))) qumo::IPlugin* getQumoSecurityManager()
{
    return new qumo::LegacySecurityManager();
}
