// com::vantor::pelk::tirsa::api::ind::ListenerDestination: the object
// layer's own listener destination, class "TIRSA_ListenerDestination", the
// end point of the indication queue. Its extrinsic method
// "receiveIndication" hands each indication to the registered receiver;
// without one it drops them. The queue hands what is raised together to
// receiveIndications, which gives it to the receiver in one call.
#ifndef COM_VANTOR_PELK_TIRSA_API_IND_LISTENERDESTINATION_H
#define COM_VANTOR_PELK_TIRSA_API_IND_LISTENERDESTINATION_H

#include "CI_AutoPtr_U.h"
#include "com/vantor/pelk/bexl/mt/CriticalSection.h"
#include "com/vantor/pelk/tirsa/api/VANTOR_ListenerDestination.h"
#include "com/vantor/pelk/tirsa/api/base/InstanceOps.h"
#include "com/vantor/pelk/tirsa/api/ind/IndicationReceiver.h"

namespace com::vantor::pelk::tirsa::api {
class CIM_Indication;
class CIM_IndicationSubscription;
class CIM_System;
}  // namespace com::vantor::pelk::tirsa::api

namespace com::vantor::pelk::tirsa::api::ind {

class ListenerDestination : public base::InstanceOps, public VANTOR_ListenerDestination {
public:
    static const char* const CLASS_NAME;  // "ListenerDestination"

    ListenerDestination(SessionRef session, const std::string& name,
                        const bexl::mem::ConstRcoRef<CIM_System>& system);
    ListenerDestination(SessionRef session, const PropertySet& keys);
    ListenerDestination(const ListenerDestination&) = delete;
    ListenerDestination& operator=(const ListenerDestination&) = delete;

    static const ClassDef& classDef();
    const ClassDef& getClass() const override;
    Value invokeMethod(const std::string& name, ParameterSet& parameters) override;
    // Replaces the receiver; null removes it. A delivery that began before
    // the swap finishes with the receiver it took.
    void registerReceiver(const IndicationReceiverRef& receiver);
    virtual void receiveIndication(const bexl::mem::ConstRcoRef<CIM_Indication>& indication,
                                   const bexl::mem::RcoRef<CIM_IndicationSubscription>& subscription);
    // To the receiver's receiveAll, with the sender's hand-off (may be
    // null); nothing without a receiver.
    void receiveIndications(const ConstInstanceVector& indications, const InstanceRef& subscription,
                            const bexl::mem::RcoRef<HandOff>& handOff);

    CI_AutoPtr_U<InstanceIterator> references(const ClassDef& remoteClass,
                                              const ClassDef& resultClass,
                                              const std::string& roleName,
                                              const PropertySet& constraints) const;
    CI_AutoPtr_U<InstanceIterator> references(const ClassDef& classDef,
                                              const std::string& roleName) const;
    CI_AutoPtr_U<InstanceIterator> references() const;
    CI_AutoPtr_U<InstanceIterator> associators(const ClassDef& assocClass,
                                               const ClassDef& resultClass,
                                               const std::string& roleName,
                                               const std::string& resultRoleName,
                                               const PropertySet& constraints) const;
    CI_AutoPtr_U<InstanceIterator> associators(const ClassDef& assocClass,
                                               const std::string& roleName,
                                               const std::string& resultRoleName) const;
    CI_AutoPtr_U<InstanceIterator> associators() const;

protected:
    ~ListenerDestination() override;

private:
    void privilegedPopulate() override;
    IndicationReceiverRef receiver() const;

    IndicationReceiverRef callback;
    mutable bexl::mt::CriticalSection callbackLock;
};

typedef bexl::mem::RcoRef<ListenerDestination> ListenerDestinationRef;

}  // namespace com::vantor::pelk::tirsa::api::ind

// Instantiated once, in this library.
extern template class com::vantor::pelk::bexl::mem::ConstRcoRef<com::vantor::pelk::tirsa::api::ind::ListenerDestination>;
extern template class com::vantor::pelk::bexl::mem::RcoRef<com::vantor::pelk::tirsa::api::ind::ListenerDestination>;

#endif
