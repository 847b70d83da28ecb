#include "translator/Indication.h"

#include "IWexaObject.h"
#include "WXNLog.h"
#include "com/vantor/pelk/bexl/type/StringOps.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/ind/Indications.h"
#include "com/vantor/pelk/tirsa/api/CIM_Indication.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/SessionRef.h"
#include "com/vantor/pelk/tirsa/api/ind/IndicationFactory.h"
#include "Globals.h"
#include "translator/Instance.h"
#include "translator/String.h"
#include "translator/Value.h"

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

namespace qumo::provider::tirsa::translator::N::Indication::Subscriber {

namespace api = com::vantor::pelk::tirsa::api;

D::D(const api::SessionRef& session) : f_session(session) {}

D::~D() {}

bool D::notify(WXNSmrPtr<IWexaIndication> indication)
{
    bool handled = false;
    try {
        handled = notify2(indication);
    } catch (...) {
        handled = false;
    }
    if (!handled) {
        std::string text;
        try {
            text = C::String::n2f(indication->toString());
        } catch (...) {
        }
        WXNLog::log(n_providerName,
                    C::String::f2n("Notify failed on indication: " +
                                   com::vantor::pelk::bexl::type::StringOps::escapeControls(text)),
                    WexaTraceLog::WEXA_ERROR, WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
    }
    return handled;
}

bool D::notify2(const WXNSmrPtr<IWexaIndication>& indication)
{
    if (indication.IsNull() || indication->getIndicationIntent() != IWexaIndication::IndicationInstance)
        return true;
    const int type = indication->getIndicationType();
    const bool change = (type & IWexaIndication::IndicationChange) != 0;
    const bool destruction = (type & IWexaIndication::IndicationDestruction) != 0;
    const bool creation = (type & IWexaIndication::IndicationCreation) != 0;
    if (!change && !destruction && !creation)
        return true;
    api::InstanceRef instance = C::Instance::n2f(indication->getObject(), f_session, WXNString(), false);
    if (!instance)
        return false;
    instance->assurePopulated();
    if (change) {
        api::PropertySet changed;
        changed.add(api::Property(api::ind::InstModification::classDef().getProperty("ChangedPropertyNames", false),
                                  C::Value::n2f(indication->getChangedProperties())));
        api::ind::InstModificationRef made(new api::ind::InstModification(f_session, changed));
        made->setSourceInstance(instance);
        made->setPreviousInstance(instance);
        made->send();
    }
    if (destruction) {
        api::ind::InstDeletionRef made(new api::ind::InstDeletion(f_session));
        made->setSourceInstance(instance);
        made->send();
    }
    if (creation) {
        api::ind::InstCreationRef made(new api::ind::InstCreation(f_session));
        made->setSourceInstance(instance);
        made->send();
    }
    return true;
}

}  // namespace qumo::provider::tirsa::translator::N::Indication::Subscriber
