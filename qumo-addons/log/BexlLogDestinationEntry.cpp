// The plug-in's C entry: the log facade calls it once per numbered log and
// owns what it returns.
#include "BexlLogDestination.h"
#include "ILogDestinationPlugin.h"

extern "C" __attribute__((visibility("default"))) qumo::log::ILogDestination* getLogDestination(
    const std::map<std::string, std::string>& settings)
{
    return new qumo::log::BexlLogDestination(settings);
}
