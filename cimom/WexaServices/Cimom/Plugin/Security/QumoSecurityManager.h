// qumo::security::QumoSecurityManager: the one way to the loaded security
// plug-in. Callable from any thread.
#ifndef QUMO_SECURITY_QUMOSECURITYMANAGER_H
#define QUMO_SECURITY_QUMOSECURITYMANAGER_H

#include "ISecurityManager.h"
#include "WXNSmrPtr.h"

namespace qumo {
namespace security {

class QumoSecurityManager {
public:
    // The plug-in loader's security manager, loaded on first use and kept;
    // null when no security plug-in could be loaded.
    static WXNSmrPtr<ISecurityManager> getSecurityManager();
};

}  // namespace security
}  // namespace qumo

#endif
