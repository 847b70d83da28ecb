// qumo::isubp::IndicationSubscriptionClassRegistration: makes every class the
// indication subscription provider serves known to its instance manager, with
// its base, association flag and factories, then the association ends that
// the deletion walk follows.
#ifndef QUMO_ISUBP_INDICATION_SUBSCRIPTION_CLASS_REGISTRATION_H
#define QUMO_ISUBP_INDICATION_SUBSCRIPTION_CLASS_REGISTRATION_H

namespace qumo {
namespace pf {
class InstanceManager;
}

namespace isubp {

class IndicationSubscriptionClassRegistration {
public:
    IndicationSubscriptionClassRegistration() {}
    ~IndicationSubscriptionClassRegistration() {}

    // Once per provider, before any instance exists. Catches nothing: a
    // failure leaves the classes registered until then in place.
    static void initialize(qumo::pf::InstanceManager& instanceManager);
};

}  // namespace isubp
}  // namespace qumo

#endif
