// Process-wide values of the bridge plug-in.
#ifndef TIRSA_PROVIDER_GLOBALS_H
#define TIRSA_PROVIDER_GLOBALS_H

#include "WXNString.h"

namespace qumo::provider::tirsa {

// Source of the plug-in's log lines and prefix of its error texts.
extern const WXNString n_providerName;
// The plug-in's version text; empty until the registered-profile
// population sets it.
extern WXNString n_pluginVersion;

}  // namespace qumo::provider::tirsa

#endif
