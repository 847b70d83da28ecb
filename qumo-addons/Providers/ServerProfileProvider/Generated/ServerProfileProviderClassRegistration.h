// qumo::srvprof::ServerProfileProviderClassRegistration: makes every class
// the server profile provider serves known to its instance manager, with its
// base, association flag and factories, then the association ends.
#ifndef QUMO_SRVPROF_SERVER_PROFILE_PROVIDER_CLASS_REGISTRATION_H
#define QUMO_SRVPROF_SERVER_PROFILE_PROVIDER_CLASS_REGISTRATION_H

namespace qumo {
namespace pf {
class InstanceManager;
}

namespace srvprof {

class ServerProfileProviderClassRegistration {
public:
    ServerProfileProviderClassRegistration() {}
    ~ServerProfileProviderClassRegistration() {}

    // Once, before any instance exists. Catches nothing: a failure leaves
    // the classes registered until then in place.
    static void initialize(qumo::pf::InstanceManager& instanceManager);
};

}  // namespace srvprof
}  // namespace qumo

#endif
