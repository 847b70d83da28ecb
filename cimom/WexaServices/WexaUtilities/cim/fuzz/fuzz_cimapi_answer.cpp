// libFuzzer entry for the CIM-XML client's reading of an answer: the input
// is what a server sends back (status line, headers, a body with or
// without Content-Length, chunked or not). The first byte chooses the
// intrinsic or the extrinsic reading; the objects, return value and out
// parameters that come back are walked. Exceptions of the server-side
// family are refusals, not crashes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "../../fuzz/fuzz_log.h"
#include "../../net/test/HTTPTestStreams.h"
#include "CIMApi.h"
#include "IWexaInstanceName.h"
#include "IWexaNameSpacePath.h"
#include "IWexaObject.h"
#include "IWexaProperty.h"
#include "IWexaValue.h"
#include "WXNHTTPResponse.h"
#include "WexaBaseException.h"

namespace {

// Opens the answer readers to the fuzzer.
class Reader : public CIMApi {
public:
    Reader() : CIMApi("127.0.0.1", "5988") {}
    using CIMApi::_handleExtrinsicMethodResponse;
    using CIMApi::_handleIntrinsicMethodResponse;
};

void touch(const WXNSmrPtr<IWexaValue>& value)
{
    if (!value.IsNull())
        value->getAsString();
}

void touch(const WXNSmrPtr<IWexaObject>& object)
{
    if (object.IsNull())
        return;
    object->getClassName();
    WXNSmrPtr<IWexaInstanceName> name = object->getInstanceName();
    if (!name.IsNull()) {
        WXNSmrPtr<IWexaNameSpacePath> path = name->getNameSpacePath();
        if (!path.IsNull())
            path->getLocalNameSpacePath();
    }
    for (size_t i = 0; i < object->getNumberOfProperties(); ++i) {
        WXNSmrPtr<IWexaProperty> p = object->getPropertyAt(i);
        if (!p.IsNull())
            touch(p->getValue());
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    wxnfuzz::quietServerLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const bool extrinsic = (data[0] & 1) != 0;
    wxnhttptest::MemoryIStream in(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    static Reader reader;
    try {
        WXNHTTPResponse response;
        response.readResponseFrom(in);
        if (extrinsic) {
            CIMApi::ParameterList out(new WXNValSlist<WXNSmrPtr<IWexaActualParameter> >());
            touch(reader._handleExtrinsicMethodResponse(in, response, out, "127.0.0.1",
                                                        "root/cimv2", false, false, true));
            WXNValSlistIterator<WXNSmrPtr<IWexaActualParameter> > it(*out);
            while (it())
                touch(it.key()->getValue());
        } else {
            CIMApi::ObjectList list =
                reader._handleIntrinsicMethodResponse(in, response, "127.0.0.1", "root/cimv2");
            if (!list.IsNull()) {
                WXNValSlistIterator<WXNSmrPtr<IWexaObject> > it(*list);
                while (it())
                    touch(it.key());
            }
        }
    } catch (const WexaBaseException&) {
    }
    return 0;
}
