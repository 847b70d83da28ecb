#include "QumoSecurityManager.h"

#include "QumoPluginLoader.h"

namespace qumo {
namespace security {

WXNSmrPtr<ISecurityManager> QumoSecurityManager::getSecurityManager()
{
    return QumoPluginLoader::getQumoPluginLoader()->getSecurityManager();
}

}  // namespace security
}  // namespace qumo
