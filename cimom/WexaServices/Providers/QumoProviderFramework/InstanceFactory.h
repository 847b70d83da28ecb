// qumo::pf::InstanceFactory: the refresher a provider derives when its
// instances mirror something outside the server. poll() gathers one refresh
// pass and returns its context; update() applies that pass to the
// provider's instances, stamping the ones it confirms with the context's
// time stamp.
//
// Both run on the poll manager's thread; a factory serialises its registry
// changes against request threads itself. The provider name is fixed at
// construction.
#ifndef QUMO_PF_INSTANCEFACTORY_H
#define QUMO_PF_INSTANCEFACTORY_H

#include "WXNSmrPtr.h"
#include "WXNString.h"

namespace qumo {
namespace pf {

class Context;

class InstanceFactory {
public:
    explicit InstanceFactory(const WXNString& providerName) : _providerName(providerName) {}
    virtual ~InstanceFactory() {}

    virtual WXNSmrPtr<Context> poll() = 0;
    virtual void update(WXNSmrPtr<Context>& context) = 0;
    virtual const WXNString& getProviderName() const { return _providerName; }

private:
    InstanceFactory(const InstanceFactory&) = delete;
    InstanceFactory& operator=(const InstanceFactory&) = delete;

    const WXNString _providerName;
};

} // namespace pf
} // namespace qumo

#endif
