// The state of one bridge provider: its object-layer session, identifiers,
// indication manager, the server's provider context and repository, the
// namespaces it was given, the native provider it wraps and its run state.
// Written by the constructor, initialize, setProviderContext, start-up and
// shutdown (one thread, the provider manager's); read without a lock by
// the request threads.
#ifndef QUMO_PROVIDER_TIRSA_MANAGER_CONTAINER_H
#define QUMO_PROVIDER_TIRSA_MANAGER_CONTAINER_H

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "IProviderContext.h"
#include "IWexaRepository.h"
#include "WXNSmrPtr.h"
#include "com/vantor/pelk/bexl/mem/RcoRef.h"
#include "com/vantor/pelk/tirsa/api/SessionRef.h"

namespace qumo {
class IProvider;
}

namespace qumo::provider::tirsa::manager {

class Indication;
class TirsaProvider;

class Container {
public:
    struct State {
        // Not running: until start-up has completed and again from the
        // start of shutdown. Read by request threads while start-up and
        // shutdown write it, hence atomic.
        std::atomic<bool> shutdown{true};
        std::atomic<bool> postStartupIsComplete{false};
    };

    // The end of start-up as requests see it: the server answers loop-back
    // requests before its providers have started, and a provider host may
    // take seconds to come up.
    struct Start {
        std::mutex lock;
        std::condition_variable ended;
        bool over = false;
        // Why start-up failed; empty when it succeeded.
        std::string failure;
    };

    explicit Container(TirsaProvider& provider);
    ~Container() noexcept;
    Container(const Container&) = delete;
    Container& operator=(const Container&) = delete;

    // Released in reverse order: the session last.
    com::vantor::pelk::tirsa::api::SessionRef f_session;
    std::string f_instanceId;
    std::string f_sessionId;
    std::string f_providerId;
    com::vantor::pelk::bexl::mem::RcoRef<Indication> f_indicationManager;
    WXNSmrPtr<qumo::IProviderContext> n_indicationManager;
    WXNSmrPtr<IWexaRepository> n_repository;
    std::vector<std::string> f_namespaces;
    // The native provider of native mode; not owned.
    qumo::IProvider* n_provider2 = nullptr;
    State state;
    Start start;
    TirsaProvider& n_provider;
};

}  // namespace qumo::provider::tirsa::manager

#endif
