// qumo::profile::SubProfile: the in-memory subprofile record. Its fields are
// guarded by its own reader/writer lock; list failures are logged with the
// source "SubProfile::..." and thrown on.
#ifndef QUMO_PROFILE_SUBPROFILE_H
#define QUMO_PROFILE_SUBPROFILE_H

#include "BasicProfile.h"
#include "ISubProfile.h"

namespace qumo {
namespace profile {

class SubProfile : public BasicProfile<ISubProfile> {
public:
    SubProfile();
    ~SubProfile() override;

private:
    SubProfile(const SubProfile&);
    SubProfile& operator=(const SubProfile&);
};

}  // namespace profile
}  // namespace qumo

#endif
