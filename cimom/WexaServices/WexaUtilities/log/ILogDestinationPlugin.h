// The entry of a log-destination plug-in. The library named by the setting
// LogDestination of category "Log" exports getLogDestination unmangled; the
// log facade finds it by that name after loading the library, calls it once
// per registered log and owns (and later deletes) what it returns.
//
// Keys of the settings map: "dir", "filename", "maxSize" and "maxVersions",
// the last two in decimal.
#ifndef ILOGDESTINATIONPLUGIN_H
#define ILOGDESTINATIONPLUGIN_H

#include <map>
#include <string>

#include "ILogDestination.h"

#define WXN_LOG_DESTINATION_ENTRY "getLogDestination"

typedef qumo::log::ILogDestination* (*WXNLogDestinationFactory)(
    const std::map<std::string, std::string>& settings);

extern "C" qumo::log::ILogDestination* getLogDestination(
    const std::map<std::string, std::string>& settings);

#endif
