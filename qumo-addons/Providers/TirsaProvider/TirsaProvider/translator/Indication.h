// C::Indication: an object-layer indication on its way to the server.
// Stateless; safe on any thread.
#ifndef TIRSA_TRANSLATOR_INDICATION_H
#define TIRSA_TRANSLATOR_INDICATION_H

#include "WXNSmrPtr.h"
#include "com/vantor/pelk/bexl/mem/RcoRef.h"
#include "com/vantor/pelk/tirsa/api/InstanceRef.h"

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

#endif
