// ProviderUtilities: helpers shared by providers and the provider defaults.
// Stateless; safe from any thread as far as the arguments are.
#ifndef PROVIDER_UTILITIES_H
#define PROVIDER_UTILITIES_H

#include "IWexaInstanceName.h"

class ProviderUtilities {
public:
    // Whether two instance paths name the same instance: the same number of
    // keys (at least one), each key of the first found in the second by name
    // without regard to case with an exactly equal value text. Class names,
    // namespaces and hosts do not count.
    static bool SameInstance(IWexaInstanceName& instanceName1, IWexaInstanceName& instanceName2);

private:
    ProviderUtilities();
};

#endif
