#include "manager/Container.h"

#include "manager/Indication.h"

namespace qumo::provider::tirsa::manager {

Container::Container(TirsaProvider& provider) : n_provider(provider) {}

// The members go in reverse order; the session reference last, and its
// release never throws.
Container::~Container() noexcept = default;

}  // namespace qumo::provider::tirsa::manager
