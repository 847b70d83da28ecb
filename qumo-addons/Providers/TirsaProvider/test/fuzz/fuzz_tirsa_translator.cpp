// libFuzzer entry for the translator's client-facing conversions. Every
// input is read as a CIM-XML message; the instances, instance names and
// values of its intrinsic parameters and the parameters of its method calls
// go through C::Instance::n2f, C::InstanceName::n2f, C::Value::n2f and
// C::Parameter::n2f into the test session, and what comes out goes back
// through f2n. A conversion may refuse its input with an exception of
// either model; a crash, a leak or undefined behaviour is a finding.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "IWexaInstanceName.h"
#include "IWexaObject.h"
#include "IWexaType.h"
#include "IWexaValue.h"
#include "TranslatorSession.h"
#include "WXNCIMMessage.h"
#include "WXNCIMMethodCall.h"
#include "WXNCIMParamValue.h"
#include "WXNCIMSimpleRq.h"
#include "WexaBaseException.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/MethodDef.h"
#include "com/vantor/pelk/tirsa/api/Parameter.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "fuzz_log.h"
#include "translator/Instance.h"
#include "translator/InstanceName.h"
#include "translator/Namespace.h"
#include "translator/Parameter.h"
#include "translator/Type.h"
#include "translator/Value.h"

namespace {

namespace api = com::vantor::pelk::tirsa::api;
namespace C = qumo::provider::tirsa::translator::C;

template <class F>
void guarded(F f)
{
    try {
        f();
    } catch (const api::Exception&) {
    } catch (const WexaBaseException&) {
    } catch (const std::exception&) {
        // The object layer's own checks (bad conversions, logic errors).
    }
}

const WXNString& ns()
{
    static const WXNString n(trtest::NS);
    return n;
}

void instanceRoundTrip(const WXNSmrPtr<IWexaObject>& object, const WXNSmrPtr<IWexaInstanceName>& name)
{
    const api::SessionRef session = trtest::Session::ref();
    guarded([&] {
        const api::InstanceRef made = C::Instance::n2f(object, name, session, ns(), false, false);
        if (made)
            C::Instance::f2n(made);
    });
}

void valueRoundTrip(const WXNSmrPtr<IWexaValue>& value)
{
    if (value.IsNull())
        return;
    const api::SessionRef session = trtest::Session::ref();
    guarded([&] { C::Value::f2n(C::Value::n2f(value, session, ns()), api::Type::TYPE_UNKNOWN); });
    guarded([&] {
        const WXNSmrPtr<IWexaObject> object = value->getObject();
        if (!object.IsNull())
            instanceRoundTrip(object, WXNSmrPtr<IWexaInstanceName>());
    });
    guarded([&] {
        const WXNSmrPtr<IWexaInstanceName> name = value->getReference();
        if (name.IsNull())
            return;
        const std::string text = C::InstanceName::n2f(name, session, ns());
        C::InstanceName::f2n(text, session, WXNSmrPtr<IWexaNameSpacePath>());
        instanceRoundTrip(WXNSmrPtr<IWexaObject>(), name);
    });
}

void parameterRoundTrip(const WXNSmrPtr<WXNCIMParamValue>& parameter)
{
    static const api::InstanceRef target =
        trtest::make("TR_Thing", {{"Id", api::Value("t1", api::Type::TYPE_STRING)}});
    const api::MethodDef& act = trtest::cls("TR_Thing").getMethod("Act");
    guarded([&] {
        WXNSmrPtr<IWexaActualParameter> actual;
        CopySmrPtr(actual, parameter);
        const api::Parameter in = C::Parameter::n2f(actual, act, target);
        C::Parameter::f2n(in, trtest::Session::ref());
    });
}

void touchCall(const WXNSmrPtr<WXNCIMMethodCall>& call)
{
    if (call.IsNull())
        return;
    for (WXNValSlistIterator<WXNSmrPtr<WXNCIMParamValue> > it(call->getParameterList()); it();) {
        const WXNSmrPtr<WXNCIMParamValue>& p = it.key();
        if (p.IsNull())
            continue;
        if (p->isIntrinsic())
            valueRoundTrip(p->getValue());
        else
            parameterRoundTrip(p);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    wxnfuzz::quietServerLog();
    C::Namespace::setDefaultHost("fuzzhost");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    try {
        WXNCIMMessage message(in, false, false);
        const WXNCIMMessage::SimpleRqListPtr requests = message.getSimpleRequestList();
        if (!requests.IsNull())
            for (WXNValSlistIterator<WXNSmrPtr<WXNCIMSimpleRq> > it(*requests); it();)
                touchCall(it.key()->getMethodCall());
    } catch (const WexaBaseException&) {
        // The reader's own refusal.
    }
    trtest::Session::get().clear();
    return 0;
}
