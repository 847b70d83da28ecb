#include "com/vantor/pelk/tirsa/api/CIM_IndicationSubscription.h"

#include <memory>

#include "com/vantor/pelk/tirsa/api/StandardQualifierDefs.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "com/vantor/pelk/tirsa/api/meta/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/meta/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/meta/Qualifier.h"
#include "com/vantor/pelk/tirsa/api/meta/QualifierDef.h"

namespace com::vantor::pelk::tirsa::api {

const char* const kStrApi_Filter = "Filter";
const char* const kStrApi_Handler = "Handler";
const char* const kStrApi_SubscriptionState = "SubscriptionState";
const char* const CIM_AbstractIndicationSubscription::CLASS_NAME =
    "CIM_AbstractIndicationSubscription";
const char* const CIM_IndicationSubscription::CLASS_NAME = "CIM_IndicationSubscription";

namespace {

Value strings(std::initializer_list<const char*> texts)
{
    Value result(Type::TYPE_STRING_ARRAY);
    for (const char* text : texts)
        result.getArray().emplace_back(Type::String(text), Type::TYPE_STRING);
    return result;
}

// The definitions live as long as the process; each is chained to the next.
struct AbstractSubscriptionDefs {
    AbstractSubscriptionDefs()
        : valueMapDef("ValueMap", Type::TYPE_STRING_ARRAY,
                      meta::QualifierDef::SCOPE_PROPERTY | meta::QualifierDef::SCOPE_METHOD
                          | meta::QualifierDef::SCOPE_PARAMETER,
                      nullptr, 0),
          valuesDef("Values", Type::TYPE_STRING_ARRAY,
                    meta::QualifierDef::SCOPE_PROPERTY | meta::QualifierDef::SCOPE_METHOD
                        | meta::QualifierDef::SCOPE_PARAMETER,
                    nullptr, 0),
          stateValues(valuesDef,
                      strings({"Unknown", "Other", "Enabled", "Enabled Degraded", "Disabled"})),
          stateMap(valueMapDef, strings({"0", "1", "2", "3", "4"}), &stateValues),
          stateWrite(getWriteQualifierDef(), Value(true, Type::TYPE_BOOLEAN), &stateMap),
          handlerKey(getKeyQualifierDef(), Value(true, Type::TYPE_BOOLEAN)),
          filterKey(getKeyQualifierDef(), Value(true, Type::TYPE_BOOLEAN)),
          state(kStrApi_SubscriptionState, Type::TYPE_UINT16, &stateWrite, nullptr, nullptr,
                Value(Type::TYPE_UINT16)),
          handler(kStrApi_Handler, Type::TYPE_REFERENCE, &handlerKey, &state, nullptr,
                  Value(Type::TYPE_REFERENCE)),
          filter(kStrApi_Filter, Type::TYPE_REFERENCE, &filterKey, &handler, nullptr,
                 Value(Type::TYPE_REFERENCE)),
          cls(&Association::classDef(), CIM_AbstractIndicationSubscription::CLASS_NAME, nullptr,
              &filter)
    {
    }

    const meta::QualifierDef valueMapDef;
    const meta::QualifierDef valuesDef;
    const meta::Qualifier stateValues;
    const meta::Qualifier stateMap;
    const meta::Qualifier stateWrite;
    const meta::Qualifier handlerKey;
    const meta::Qualifier filterKey;
    const meta::PropertyDef state;
    const meta::PropertyDef handler;
    const meta::PropertyDef filter;
    const meta::ClassDef cls;
};

}  // namespace

CIM_AbstractIndicationSubscription::CIM_AbstractIndicationSubscription(SessionRef session)
    : base::InstanceOps(session), base::AssociationOps(session)
{
}

CIM_AbstractIndicationSubscription::CIM_AbstractIndicationSubscription(
    const CIM_AbstractIndicationSubscription& other)
    : bexl::mem::RefCntObject(other), Instance(other), Association(other),
      base::InstanceOps(other), base::AssociationOps(other)
{
}

CIM_AbstractIndicationSubscription::~CIM_AbstractIndicationSubscription() {}

void CIM_AbstractIndicationSubscription::setSubscriptionState(uint16_t state)
{
    setProperty(kStrApi_SubscriptionState, Value(state, Type::TYPE_UINT16));
}

const ClassDef& CIM_AbstractIndicationSubscription::classDef()
{
    static const AbstractSubscriptionDefs defs;
    return defs.cls;
}

CIM_IndicationSubscription::CIM_IndicationSubscription(SessionRef session)
    : base::InstanceOps(session), base::AssociationOps(session),
      CIM_AbstractIndicationSubscription(session)
{
}

CIM_IndicationSubscription::CIM_IndicationSubscription(const CIM_IndicationSubscription& other)
    : bexl::mem::RefCntObject(other), Instance(other), Association(other),
      base::InstanceOps(other), base::AssociationOps(other),
      CIM_AbstractIndicationSubscription(other)
{
}

CIM_IndicationSubscription::~CIM_IndicationSubscription() {}

const ClassDef& CIM_IndicationSubscription::classDef()
{
    static const meta::ClassDef cls(&CIM_AbstractIndicationSubscription::classDef(), CLASS_NAME);
    return cls;
}

}  // namespace com::vantor::pelk::tirsa::api
