// qumo::profile::Manager: the profile registry the server creates at
// start-up and passes to the provider context.
#ifndef QUMO_PROFILE_MANAGER_H
#define QUMO_PROFILE_MANAGER_H

#include "IManager.h"

namespace qumo {
namespace profile {

class Manager : public IManager {
public:
    Manager() {}
    ~Manager() override {}

private:
    Manager(const Manager&);
    Manager& operator=(const Manager&);
};

}  // namespace profile
}  // namespace qumo

#endif
