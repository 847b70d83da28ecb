// com::vantor::pelk::tirsa::api::ind::IndicationSubscription: the object
// layer's own subscription, class "TIRSA_IndicationSubscription", joining a
// filter to a listener destination. It is born disabled; writing
// "SubscriptionState" 2 puts it into its session's subscription table (the
// set the indication queue delivers to), 4 takes it out.
#ifndef COM_VANTOR_PELK_TIRSA_API_IND_INDICATIONSUBSCRIPTION_H
#define COM_VANTOR_PELK_TIRSA_API_IND_INDICATIONSUBSCRIPTION_H

#include "com/vantor/pelk/tirsa/api/VANTOR_IndicationSubscription.h"
#include "com/vantor/pelk/tirsa/api/base/AssociationOps.h"
#include "com/vantor/pelk/tirsa/api/ind/IndicationFilter.h"
#include "com/vantor/pelk/tirsa/api/ind/ListenerDestination.h"

namespace com::vantor::pelk::tirsa::api::ind {

class IndicationSubscription : public base::AssociationOps, public VANTOR_IndicationSubscription {
public:
    static const char* const CLASS_NAME;  // "IndicationSubscription"

    IndicationSubscription(SessionRef session, const PropertySet& keys);
    IndicationSubscription(SessionRef session, const IndicationFilterRef& filter,
                           const ListenerDestinationRef& handler);
    IndicationSubscription(const IndicationSubscription&) = delete;
    IndicationSubscription& operator=(const IndicationSubscription&) = delete;

    static const ClassDef& classDef();
    const ClassDef& getClass() const override;
    // In the session's subscription table.
    bool isActive() const { return is_active; }
    // Under the session's state lock, so the state rule and the store of
    // the new value are one step for other writers.
    void setProperty(const std::string& name, const Value& value) override;

protected:
    ~IndicationSubscription() override;

private:
    void setInitialState();
    void privilegedPopulate() override;
    void interceptGetProperty(const std::string& name) const override;
    void interceptSetProperty(const std::string& name, Value& value) override;

    bool is_active;
};

typedef bexl::mem::RcoRef<IndicationSubscription> IndicationSubscriptionRef;

}  // namespace com::vantor::pelk::tirsa::api::ind

// Instantiated once, in this library.
extern template class com::vantor::pelk::bexl::mem::ConstRcoRef<com::vantor::pelk::tirsa::api::ind::IndicationSubscription>;
extern template class com::vantor::pelk::bexl::mem::RcoRef<com::vantor::pelk::tirsa::api::ind::IndicationSubscription>;

#endif
