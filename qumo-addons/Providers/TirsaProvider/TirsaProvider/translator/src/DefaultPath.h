// The namespace path of the default host shared by the names of one
// namespace.
#ifndef TIRSA_TRANSLATOR_DEFAULTPATH_H
#define TIRSA_TRANSLATOR_DEFAULTPATH_H

#include <string>

#include "WXNSmrPtr.h"

class IWexaNameSpacePath;

namespace qumo::provider::tirsa::translator::C {

// Names of one namespace share one path, which nobody changes once a name
// holds it; each thread keeps the last one it made.
WXNSmrPtr<IWexaNameSpacePath> defaultPath(const std::string& ns);

}  // namespace qumo::provider::tirsa::translator::C

#endif
