// com::vantor::pelk::tirsa::api::ind::IndicationReceiver: what a provider
// implements to be handed the indications that reach one of its listener
// destinations. A receiver overrides one receive form; the defaults join
// them (the Instance form copies a foreign indication into a concrete one).
// The indications raised together (IndicationQueue::sendAll) come in one
// receiveAll call; its default hands them to the Instance form one by one.
// With the sender's HandOff, a receiver that hands them on later keeps it
// until it has (HandOff.h); the default is done with them on return.
#ifndef COM_VANTOR_PELK_TIRSA_API_IND_INDICATIONRECEIVER_H
#define COM_VANTOR_PELK_TIRSA_API_IND_INDICATIONRECEIVER_H

#include <vector>

#include "com/vantor/pelk/bexl/mem/RcoRef.h"
#include "com/vantor/pelk/bexl/mem/RefCntObject.h"
#include "com/vantor/pelk/tirsa/api/InstanceRef.h"

namespace com::vantor::pelk::tirsa::api {
class CIM_Indication;
class CIM_IndicationSubscription;
}  // namespace com::vantor::pelk::tirsa::api

namespace com::vantor::pelk::tirsa::api::ind {

class HandOff;
typedef std::vector<ConstInstanceRef> ConstInstanceVector;

class IndicationReceiver : public virtual bexl::mem::RefCntObject {
public:
    static const char* const CLASS_NAME;  // "IndicationReceiver"

    ~IndicationReceiver() override;
    // Converts both and calls the CIM_Indication form.
    virtual void receive(const ConstInstanceRef& indication, const InstanceRef& subscription);
    // Fails: one of the two forms must be overridden.
    virtual void receive(const bexl::mem::ConstRcoRef<CIM_Indication>& indication,
                         const bexl::mem::RcoRef<CIM_IndicationSubscription>& subscription);
    // The indications of one sendAll that passed the subscription's
    // filter, in the order raised; never empty. The default calls the
    // Instance form for each in turn; a failure ends the call with the
    // rest not handed on.
    virtual void receiveAll(const ConstInstanceVector& indications, const InstanceRef& subscription);
    // The same with the sender's hand-off, which may be null (nobody
    // waits). The default calls the form above; a failure has them
    // retried later (HandOff::retryLater).
    virtual void receiveAll(const ConstInstanceVector& indications, const InstanceRef& subscription,
                            const bexl::mem::RcoRef<HandOff>& handOff);
};

typedef bexl::mem::RcoRef<IndicationReceiver> IndicationReceiverRef;

}  // namespace com::vantor::pelk::tirsa::api::ind

// Instantiated once, in this library.
extern template class com::vantor::pelk::bexl::mem::ConstRcoRef<com::vantor::pelk::tirsa::api::ind::IndicationReceiver>;
extern template class com::vantor::pelk::bexl::mem::RcoRef<com::vantor::pelk::tirsa::api::ind::IndicationReceiver>;

#endif
