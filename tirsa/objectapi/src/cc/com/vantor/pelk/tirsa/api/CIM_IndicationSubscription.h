// com::vantor::pelk::tirsa::api::CIM_IndicationSubscription: the typed view
// of the subscription class that sessions keep in their subscription cache.
#ifndef COM_VANTOR_PELK_TIRSA_API_CIM_INDICATIONSUBSCRIPTION_H
#define COM_VANTOR_PELK_TIRSA_API_CIM_INDICATIONSUBSCRIPTION_H

#include "com/vantor/pelk/tirsa/api/CIM_AbstractIndicationSubscription.h"

namespace com::vantor::pelk::tirsa::api {

class CIM_IndicationSubscription : public virtual CIM_AbstractIndicationSubscription {
public:
    static const char* const CLASS_NAME;  // "CIM_IndicationSubscription"

    // Made once; abstract, below CIM_AbstractIndicationSubscription.
    static const ClassDef& classDef();

protected:
    explicit CIM_IndicationSubscription(SessionRef session);
    CIM_IndicationSubscription(const CIM_IndicationSubscription& other);
    ~CIM_IndicationSubscription() override;
};

}  // namespace com::vantor::pelk::tirsa::api

#endif
