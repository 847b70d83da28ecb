#include "manager/Indication.h"

#include <stdexcept>

#include "IQueryStatement.h"
#include "IWexaInstanceName.h"
#include "IWexaValue.h"
#include "com/vantor/pelk/tirsa/api/CIM_IndicationSubscription.h"

namespace qumo::provider::tirsa::manager {

namespace api = com::vantor::pelk::tirsa::api;

const char* const Indication::queryLanguageDefault = "DMTF:CQL";

Indication::Subscription::Subscription(
    const com::vantor::pelk::bexl::mem::RcoRef<api::CIM_IndicationSubscription>& subscription, Source source)
    : f_subscription(subscription), source(source)
{
}

Indication::Subscription::~Subscription() {}

Indication::Subscription& Indication::Subscription::operator+=(const WXNSmrPtr<IWexaSubscriber>& subscriber)
{
    n_subscribers.push_back(subscriber);
    return *this;
}

Indication::Indication(api::SessionRef& session, WXNSmrPtr<qumo::IProviderContext>& context)
    : f_session(session), n_indicationManager(context), sync(true), historyMax(64), f_stateCurrent(4)
{
}

Indication::~Indication() {}

int Indication::enable(bool) { throw std::logic_error("not yet"); }
int Indication::subscribe(const WXNSmrPtr<IWexaInstanceName>&, const WXNSmrPtr<IQueryStatement>&)
{
    throw std::logic_error("not yet");
}
int Indication::unsubscribe(const WXNSmrPtr<IWexaInstanceName>&, const WXNSmrPtr<IQueryStatement>&)
{
    throw std::logic_error("not yet");
}
WXNSmrPtr<IWexaValue> Indication::subscribe(const WXNSmrPtr<IWexaInstanceName>&, const WXNSmrPtr<IWexaSubscriber>&,
                                            IWexaIndication::IndicationType, const WXNSmrPtr<IWexaSubscriptionFilter>&)
{
    throw std::logic_error("not yet");
}
WXNSmrPtr<IWexaValue> Indication::unsubscribe(const WXNSmrPtr<IWexaInstanceName>&, const WXNSmrPtr<IWexaSubscriber>&,
                                              IWexaIndication::IndicationType,
                                              const WXNSmrPtr<IWexaSubscriptionFilter>&)
{
    throw std::logic_error("not yet");
}
Indication::SubscriptionRef Indication::subscribe(const WXNSmrPtr<IWexaInstanceName>&, const WXNString&,
                                                  const WXNString&, const std::string&, Source)
{
    throw std::logic_error("not yet");
}
Indication::SubscriptionRef Indication::getSubscription(const WXNSmrPtr<IWexaInstanceName>&, std::string&)
{
    throw std::logic_error("not yet");
}
void Indication::receive(const api::ConstInstanceRef&, const api::InstanceRef&) {}
uint16_t Indication::state() const { return f_stateCurrent; }
std::vector<std::string> Indication::namesIn() const { return {}; }
std::vector<std::string> Indication::namesOut() const { return {}; }
std::vector<std::string> Indication::historyKeys() const { return {}; }

}  // namespace qumo::provider::tirsa::manager
