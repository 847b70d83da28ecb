// The plug-in's entry functions, looked up by the provider manager for
// every registration named "TirsaProvider:<instance>" and for every native
// provider it hands over.
#include <memory>
#include <mutex>
#include <vector>

#include "manager/TirsaProvider.h"

namespace {

using qumo::provider::tirsa::manager::TirsaProvider;

// The provider objects handed out, until the provider manager releases
// them. Never destroyed itself: at process exit the object layer may be
// gone before this library's statics.
struct Handed {
    std::mutex lock;
    std::vector<std::unique_ptr<TirsaProvider>> providers;
};

Handed& handed()
{
    static Handed* const all = new Handed;
    return *all;
}

}  // namespace

// Null for a missing argument, an empty instance identifier or any failure
// while building. The argument is only read; its type is the one the
// provider manager calls every entry with.
extern "C" __attribute__((visibility("default"))) qumo::IProvider* getWexaTirsaProvider(
    WexaProviderArgument* argument)
{
    try {
        std::unique_ptr<TirsaProvider> provider(new TirsaProvider(argument));
        Handed& h = handed();
        std::lock_guard<std::mutex> hold(h.lock);
        h.providers.push_back(std::move(provider));
        return h.providers.back().get();
    } catch (...) {
        return nullptr;
    }
}

// The provider manager calls this after it has shut one of the plug-in's
// providers down, and when it drops a registration; it names none. Only
// providers that have been shut down go: the others may still be serving.
// The native providers wrapped are their own libraries'.
extern "C" __attribute__((visibility("default"))) void deleteWexaTirsaProvider()
{
    std::vector<std::unique_ptr<TirsaProvider>> done;
    {
        Handed& h = handed();
        std::lock_guard<std::mutex> hold(h.lock);
        auto keep = h.providers.begin();
        for (auto& p : h.providers) {
            if (p->hasShutDown())
                done.push_back(std::move(p));
            else
                *keep++ = std::move(p);
        }
        h.providers.erase(keep, h.providers.end());
    }
}
