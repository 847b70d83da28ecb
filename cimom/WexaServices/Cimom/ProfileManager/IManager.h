// qumo::profile::IManager: the registry of registered profiles that the
// provider context hands out to providers. Shared by all request threads.
#ifndef QUMO_PROFILE_IMANAGER_H
#define QUMO_PROFILE_IMANAGER_H

namespace qumo {
namespace profile {

class IManager {
public:
    virtual ~IManager() {}

protected:
    IManager() {}
};

}  // namespace profile
}  // namespace qumo

#endif
