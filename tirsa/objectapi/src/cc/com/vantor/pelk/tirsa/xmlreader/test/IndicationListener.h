// A listener that records every life-cycle indication a simulated
// session sends, subscribed to all of them.
#ifndef XMLSIM_TEST_INDICATIONLISTENER_H
#define XMLSIM_TEST_INDICATIONLISTENER_H

#include <atomic>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "com/vantor/pelk/bexl/mem/RcoRef.h"
#include "com/vantor/pelk/tirsa/api/CIM_AbstractIndicationSubscription.h"
#include "com/vantor/pelk/tirsa/api/CIM_Indication.h"
#include "com/vantor/pelk/tirsa/api/CIM_IndicationSubscription.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/SessionRef.h"
#include "com/vantor/pelk/tirsa/api/ind/HandOff.h"
#include "com/vantor/pelk/tirsa/api/ind/IndicationFactory.h"
#include "com/vantor/pelk/tirsa/api/ind/IndicationReceiver.h"
#include "com/vantor/pelk/tirsa/api/ind/Operations.h"

namespace indicationtest {

namespace api = com::vantor::pelk::tirsa::api;

// Every life-cycle indication delivered to the listener: "<class> <source
// instance name>", in order, and the sources themselves; with identified,
// "<class> <source instance name> <identifier>". While refusing it hears
// them and refuses the hand-off, as a server does that takes none. The
// next failing batches fail whole, heard by no one, as a destination does
// that cannot take them now; of the next dropping ones it drops the first
// indication for good, hearing the rest.
class Listener : public api::ind::IndicationReceiver {
public:
    using api::ind::IndicationReceiver::receive;
    using api::ind::IndicationReceiver::receiveAll;
    void receiveAll(const api::ind::ConstInstanceVector& indications, const api::InstanceRef& subscription,
                    const com::vantor::pelk::bexl::mem::RcoRef<api::ind::HandOff>& handOff) override
    {
        if (failing.fetch_sub(1) > 0)
            throw std::runtime_error("the listener cannot take them now");
        failing.store(0);
        if (dropping.fetch_sub(1) > 0 && handOff) {
            handOff->dropped(indications.front()->getProperty("IndicationIdentifier").getValue().getString(),
                             "the listener drops it");
            if (indications.size() > 1)
                api::ind::IndicationReceiver::receiveAll(
                    api::ind::ConstInstanceVector(indications.begin() + 1, indications.end()), subscription,
                    handOff);
            return;
        }
        dropping.store(0);
        api::ind::IndicationReceiver::receiveAll(indications, subscription, handOff);
        if (refusing && handOff)
            handOff->retryLater("the listener refuses");
    }
    void receive(const com::vantor::pelk::bexl::mem::ConstRcoRef<api::CIM_Indication>& indication,
                 const com::vantor::pelk::bexl::mem::RcoRef<api::CIM_IndicationSubscription>&) override
    {
        const api::Instance& delivered = *indication;
        const api::FoundProperty source = delivered.findProperty("SourceInstance");
        api::InstanceRef instance;
        if (source != nullptr && !!source->getValue())
            instance = source->getValue().getReference();
        if (onReceive)
            onReceive(instance);
        std::lock_guard<std::mutex> hold(lock);
        got.push_back(delivered.getClass().getName() + " " +
                      (instance ? instance->instanceName() : std::string("<no source>")));
        withIdentifiers.push_back(got.back() + " " +
                                  delivered.getProperty("IndicationIdentifier").getValue().getString());
        sources.push_back(instance);
    }
    std::vector<std::string> all()
    {
        std::lock_guard<std::mutex> hold(lock);
        return got;
    }
    std::vector<std::string> identified()
    {
        std::lock_guard<std::mutex> hold(lock);
        return withIdentifiers;
    }
    void clear()
    {
        std::lock_guard<std::mutex> hold(lock);
        got.clear();
        withIdentifiers.clear();
        sources.clear();
    }

    std::vector<api::InstanceRef> sources;
    // Called in the sender's thread as each indication arrives.
    std::function<void(const api::InstanceRef& source)> onReceive;
    std::atomic<bool> refusing{false};
    std::atomic<int> failing{0};
    std::atomic<int> dropping{0};

private:
    std::mutex lock;
    std::vector<std::string> got;
    std::vector<std::string> withIdentifiers;
};

// The subscription that delivers every indication of the session to the
// listener; the caller keeps it.
inline api::InstanceRef subscribe(const api::SessionRef& session,
                                  const com::vantor::pelk::bexl::mem::RcoRef<Listener>& listener)
{
    api::ind::IndicationFactoryRef factory = api::ind::getIndicationFactory(session);
    const api::InstanceRef filter = factory->createFilter("everything", "", "", true);
    const api::InstanceRef destination =
        factory->createListenerDestination("recorder", api::ind::IndicationReceiverRef(listener.get()));
    const api::InstanceRef subscription = factory->createSubscription(filter, destination);
    api::ind::Operations::setSubscriptionState(
        subscription, api::CIM_AbstractIndicationSubscription::kSubscriptionState_Enabled);
    return subscription;
}

}  // namespace indicationtest

#endif
