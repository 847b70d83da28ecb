// libFuzzer entry for the CIM-XML reader: every input is read as a message,
// by the one reader the thread keeps, and the resulting tree is walked
// through the getters callers use, so a dangling handler or a half-built
// object shows up under AddressSanitizer.
// No string value may be longer than the message: the reader declares no
// entity whose text could make it grow.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "../../fuzz/fuzz_log.h"
#include "IWexaInstanceName.h"
#include "IWexaObject.h"
#include "IWexaProperty.h"
#include "IWexaType.h"
#include "IWexaValue.h"
#include "WXNCIMMessage.h"
#include "WXNCIMParamValue.h"
#include "WXNSAX.h"
#include "WexaBaseException.h"

namespace {

// Getters may refuse a value that does not fit with their own exception;
// what must never happen is a crash.
template <class F>
void guarded(F f)
{
    try {
        f();
    } catch (const WexaBaseException&) {
    }
}

size_t inputSize = 0;

void touchValue(const WXNSmrPtr<IWexaValue>& value, int depth);

void touchObject(const WXNSmrPtr<IWexaObject>& object, int depth)
{
    if (object.IsNull() || depth > 8)
        return;
    guarded([&] { object->getClassName(); });
    guarded([&] {
        WXNSmrPtr<IWexaInstanceName> name = object->getInstanceName();
        if (!name.IsNull()) {
            name->getClassname();
            for (size_t i = 0; i < name->getNumberOfKeyProperties(); ++i) {
                WXNSmrPtr<IWexaProperty> key = name->getKeyPropertyAt(i);
                if (!key.IsNull())
                    touchValue(key->getValue(), depth + 1);
            }
        }
    });
    guarded([&] {
        size_t n = object->getNumberOfProperties();
        for (size_t i = 0; i < n; ++i) {
            WXNSmrPtr<IWexaProperty> p = object->getPropertyAt(i);
            if (!p.IsNull()) {
                p->getName();
                touchValue(p->getValue(), depth + 1);
            }
        }
    });
}

void touchValue(const WXNSmrPtr<IWexaValue>& value, int depth)
{
    if (value.IsNull() || depth > 8)
        return;
    guarded([&] {
        const WXNString text = value->getAsString();
        WXNSmrPtr<IWexaType> type = value->getType();
        if (!type.IsNull() && type->isAtomic() && !type->isArray() &&
            type->getName() == "string" && text.length() > inputSize)
            abort();
    });
    guarded([&] { touchObject(value->getObject(), depth + 1); });
    guarded([&] {
        WXNSmrPtr<IWexaInstanceName> ref = value->getReference();
        if (!ref.IsNull())
            ref->getClassname();
    });
}

void touchCall(const WXNSmrPtr<WXNCIMMethodCall>& call)
{
    if (call.IsNull())
        return;
    call->getMethodName();
    call->getNameSpace();
    for (WXNValSlistIterator<WXNSmrPtr<WXNCIMParamValue> > it(call->getParameterList()); it();) {
        WXNSmrPtr<WXNCIMParamValue> p = it.key();
        call->getParameterByName(p->getName());
        guarded([&] { call->getParameterValueByName(p->getName()); });
        touchValue(p->getValue(), 0);
        WXNSmrPtr<WXNCIMForward> f = p->getForwardDirective();
        if (!f.IsNull())
            f->getForwardDirectives();
    }
}

void touchReturnValue(const WXNSmrPtr<WXNCIMReturnValue>& rv)
{
    if (rv.IsNull())
        return;
    touchValue(rv->getValue(), 0);
    WXNSmrPtr<IWexaObject> instance;
    CopySmrPtr(instance, rv->getInstance());
    touchObject(instance, 0);
    WXNCIMReturnValue::NamedInstanceListPtr named = rv->getNamedInstanceList();
    if (!named.IsNull()) {
        for (WXNValSlistIterator<WXNSmrPtr<WXNCIMNamedInstance> > it(*named); it();) {
            WXNSmrPtr<IWexaObject> object;
            CopySmrPtr(object, it.key());
            touchObject(object, 0);
        }
    }
}

void touchMessage(WXNCIMMessage& m)
{
    WXNCIMMessage::SimpleRqListPtr rqs = m.getSimpleRequestList();
    if (!rqs.IsNull())
        for (WXNValSlistIterator<WXNSmrPtr<WXNCIMSimpleRq> > it(*rqs); it();)
            touchCall(it.key()->getMethodCall());
    WXNCIMMessage::SimpleExpRqListPtr exps = m.getSimpleExpRequestList();
    if (!exps.IsNull())
        for (WXNValSlistIterator<WXNSmrPtr<WXNCIMSimpleExpRq> > it(*exps); it();)
            touchCall(it.key()->getMethodCall());
    WXNCIMMessage::SimpleRspListPtr rsps = m.getSimpleResponseList();
    if (!rsps.IsNull()) {
        for (WXNValSlistIterator<WXNSmrPtr<WXNCIMSimpleRsp> > it(*rsps); it();) {
            WXNSmrPtr<WXNCIMMethodResponse> r = it.key()->getMethodResponse();
            if (r.IsNull())
                continue;
            if (!r->getError().IsNull())
                r->getError()->getDescription();
            touchReturnValue(r->getReturnValue());
            WXNCIMMethodResponse::OutParameterListPtr out = r->getOutParameters();
            if (!out.IsNull())
                for (WXNValSlistIterator<WXNSmrPtr<IWexaActualParameter> > p(*out); p();)
                    touchValue(p.key()->getValue(), 0);
        }
    }
    WXNSmrPtr<WXNCIMSimpleExpRsp> expRsp = m.getSimpleExpRsp();
    if (!expRsp.IsNull() && !expRsp->getMethodResponse().IsNull())
        touchReturnValue(expRsp->getMethodResponse()->getReturnValue());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    wxnfuzz::quietServerLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    inputSize = size;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    try {
        // The thread's kept reader, as requests are read: every input also
        // checks that the one before it left nothing behind.
        const WXNSAXThreadReader reader(in);
        WXNCIMMessage message(reader.get(), false, false);
        touchMessage(message);
    } catch (const WexaBaseException&) {
        // A reader's own refusal that is not an XML error: reported to the
        // caller, not a crash.
    }
    return 0;
}
