// com::vantor::pelk::tirsa::api::CIM_AbstractIndicationSubscription: the
// typed view of the root subscription association: the reference keys
// Filter and Handler and the writable state SubscriptionState. Provider
// classes derive from it (through CIM_IndicationSubscription); as with every
// virtual base, the most derived class constructs InstanceOps.
#ifndef COM_VANTOR_PELK_TIRSA_API_CIM_ABSTRACTINDICATIONSUBSCRIPTION_H
#define COM_VANTOR_PELK_TIRSA_API_CIM_ABSTRACTINDICATIONSUBSCRIPTION_H

#include <cstdint>

#include "com/vantor/pelk/tirsa/api/base/AssociationOps.h"

namespace com::vantor::pelk::tirsa::api {

extern const char* const kStrApi_Filter;             // "Filter"
extern const char* const kStrApi_Handler;            // "Handler"
extern const char* const kStrApi_SubscriptionState;  // "SubscriptionState"

class CIM_AbstractIndicationSubscription : public virtual base::AssociationOps {
public:
    static const char* const CLASS_NAME;  // "CIM_AbstractIndicationSubscription"

    enum : uint16_t {
        kSubscriptionState_Unknown = 0,
        kSubscriptionState_Other = 1,
        kSubscriptionState_Enabled = 2,
        kSubscriptionState_EnabledDegraded = 3,
        kSubscriptionState_Disabled = 4
    };

    // A client write of SubscriptionState.
    void setSubscriptionState(uint16_t state);

    // Made once; abstract, below Association::classDef().
    static const ClassDef& classDef();

protected:
    explicit CIM_AbstractIndicationSubscription(SessionRef session);
    CIM_AbstractIndicationSubscription(const CIM_AbstractIndicationSubscription& other);
    ~CIM_AbstractIndicationSubscription() override;
};

}  // namespace com::vantor::pelk::tirsa::api

#endif
