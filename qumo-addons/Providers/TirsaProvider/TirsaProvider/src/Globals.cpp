#include "Globals.h"

namespace qumo::provider::tirsa {

const WXNString n_providerName("TirsaProvider");
WXNString n_pluginVersion;

}  // namespace qumo::provider::tirsa
