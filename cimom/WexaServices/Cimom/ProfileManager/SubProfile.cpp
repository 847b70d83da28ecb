#include "SubProfile.h"

namespace qumo {
namespace profile {

SubProfile::SubProfile() : BasicProfile<ISubProfile>("SubProfile::", "sub profile") {}

SubProfile::~SubProfile() {}

}  // namespace profile
}  // namespace qumo
