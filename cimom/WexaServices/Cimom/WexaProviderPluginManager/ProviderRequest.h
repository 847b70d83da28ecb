// ProviderRequest: the in-process dispatcher through which code inside the
// server process calls providers without going through CIM-XML. Callable
// from any thread.
#ifndef PROVIDER_REQUEST_H
#define PROVIDER_REQUEST_H

class ProviderRequest {
public:
    // True once the provider manager exists; a true answer is remembered,
    // as the manager lives until the process ends.
    static bool isInitialized();

private:
    ProviderRequest();
};

#endif
