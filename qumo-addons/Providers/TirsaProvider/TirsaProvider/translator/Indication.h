// Indications across the bridge. C::Indication: an object-layer indication
// on its way to the server (stateless, any thread).
// N::Indication::Subscriber::D: a server observer that raises the legacy
// indications it is notified of again in its object-layer session, as
// instance modification, deletion and creation indications.
#ifndef TIRSA_TRANSLATOR_INDICATION_H
#define TIRSA_TRANSLATOR_INDICATION_H

#include "IWexaIndication.h"
#include "IWexaSubscriber.h"
#include "WXNSmrPtr.h"
#include "com/vantor/pelk/bexl/mem/RcoRef.h"
#include "com/vantor/pelk/tirsa/api/InstanceRef.h"
#include "com/vantor/pelk/tirsa/api/SessionRef.h"

class IWexaObject;

namespace com::vantor::pelk::tirsa::api {
class CIM_Indication;
}

namespace qumo::provider::tirsa::translator::C {

class Indication {
public:
    typedef com::vantor::pelk::bexl::mem::ConstRcoRef<com::vantor::pelk::tirsa::api::CIM_Indication> FIndication;

    // The same object seen as an instance.
    static com::vantor::pelk::tirsa::api::InstanceRef f2f(const FIndication& indication);
    // The indication as a typed view; a foreign instance is copied into a
    // concrete indication of its session first.
    static FIndication f2f(const com::vantor::pelk::tirsa::api::ConstInstanceRef& indication);
    // A new server instance.
    static WXNSmrPtr<IWexaObject> f2n(const FIndication& indication);

    Indication() = delete;
};

}  // namespace qumo::provider::tirsa::translator::C

namespace qumo::provider::tirsa::translator::N::Indication::Subscriber {

class D : public IWexaSubscriber {
public:
    explicit D(const com::vantor::pelk::tirsa::api::SessionRef& session);
    ~D() override;

    // Never throws: false (and a log line) when the indication could not
    // be converted.
    bool notify(WXNSmrPtr<IWexaIndication> indication) override;
    // true for what it handled or ignores.
    bool notify2(const WXNSmrPtr<IWexaIndication>& indication);

private:
    com::vantor::pelk::tirsa::api::SessionRef f_session;
};

}  // namespace qumo::provider::tirsa::translator::N::Indication::Subscriber

#endif
