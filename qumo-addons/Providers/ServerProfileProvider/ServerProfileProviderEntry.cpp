// The plug-in's entry, found by name by the provider manager.
#include "ServerProfileProvider.h"

class WexaProviderArgument;

// Typed as the provider manager calls it: a call through a pointer of
// another function type is undefined.
extern "C" __attribute__((visibility("default"))) qumo::IProvider* getWexaServerProfileProvider(
    WexaProviderArgument*)
{
    return qumo::srvprof::ServerProfileProvider::getInstance();
}
