// The server's version text, shared by the server program and the web
// pages that show it (the pages' plug-in compiles the same unit, since a
// plug-in cannot link the program).
#ifndef QUMO_VERSION_H
#define QUMO_VERSION_H

#include "WXNString.h"

namespace qumo {
// "2.7.3.1.0.5D", the medal word for bronze and silver builds, and with
// withBuildDate the build's date and time.
WXNString getVersionString(bool withBuildDate);
// The same for a given medal word (the build's is "Gold").
WXNString getVersionString(bool withBuildDate, const char* medal);
}  // namespace qumo

#endif
