// C::Parameter: method parameters between the server's IWexaActualParameter
// and the object layer's Parameter. Stateless; results are new objects.
#ifndef TIRSA_TRANSLATOR_PARAMETER_H
#define TIRSA_TRANSLATOR_PARAMETER_H

#include "WXNSmrPtr.h"
#include "com/vantor/pelk/tirsa/api/InstanceRef.h"

class IWexaActualParameter;

namespace com::vantor::pelk::tirsa::api {
class MethodDef;
class Parameter;
class SessionRef;
}  // namespace com::vantor::pelk::tirsa::api

namespace qumo::provider::tirsa::translator::C {

class Parameter {
public:
    // An output parameter; raises family 4 (Internal) "Parameter <n> is
    // required but empty" for a required one without a value.
    static WXNSmrPtr<IWexaActualParameter> f2n(
        const com::vantor::pelk::tirsa::api::Parameter& parameter,
        const com::vantor::pelk::tirsa::api::SessionRef& session);
    // An input parameter of the method called on target, re-typed to its
    // definition where the caller sent it untyped.
    static com::vantor::pelk::tirsa::api::Parameter n2f(
        const WXNSmrPtr<IWexaActualParameter>& parameter,
        const com::vantor::pelk::tirsa::api::MethodDef& method,
        const com::vantor::pelk::tirsa::api::InstanceRef& target);

    Parameter() = delete;
};

}  // namespace qumo::provider::tirsa::translator::C

#endif
