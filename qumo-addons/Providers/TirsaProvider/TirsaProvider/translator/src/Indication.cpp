#include "translator/Indication.h"

#include "IWexaObject.h"
#include "com/vantor/pelk/tirsa/api/CIM_Indication.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/SessionRef.h"
#include "com/vantor/pelk/tirsa/api/ind/IndicationFactory.h"
#include "translator/Instance.h"

namespace qumo::provider::tirsa::translator::C {

namespace api = com::vantor::pelk::tirsa::api;

api::InstanceRef Indication::f2f(const FIndication& indication)
{
    api::InstanceRef instance;
    instance.assign(com::vantor::pelk::bexl::mem::RcoRef<api::CIM_Indication>::unconst(indication));
    return instance;
}

Indication::FIndication Indication::f2f(const api::ConstInstanceRef& indication)
{
    FIndication typed;
    if (dynamic_cast<const api::CIM_Indication*>(indication.get()) != nullptr)
        typed.assign(api::InstanceRef::unconst(indication));
    else
        typed.assign(api::ind::getIndicationFactory(indication->getSession())->copyIndication(indication));
    return typed;
}

WXNSmrPtr<IWexaObject> Indication::f2n(const FIndication& indication)
{
    return Instance::f2n(f2f(indication));
}

}  // namespace qumo::provider::tirsa::translator::C
