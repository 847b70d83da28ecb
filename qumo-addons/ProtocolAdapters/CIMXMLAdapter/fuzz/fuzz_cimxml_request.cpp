// libFuzzer entry for the CIM-XML adapter's request path: the HTTP head
// read by the server's reader, the adapter's header rules, the body (plain
// or chunked), the CIM-XML message and one operation object per method
// call, run against a handler that finds nothing. The first byte picks
// the form of the input:
//   mode 0: the rest is the whole request, head and body;
//   mode 1: the rest is the body of a batch POST (no CIMMethod: MULTIREQ
//           bodies reach the operations);
//   mode 2: the rest is the body of a POST whose CIMMethod names the
//           intrinsic method picked by the second byte.
// Refusals and CIM errors are answers; a crash, a leak, a hang or an
// exception other than the HTTP layer's and the server's is a fault.
// The repository knows one class, CX_Widget (in any namespace), so that
// the values written to it and to its method are typed by its
// declarations: a scalar and an array of each kind of type.
// The seeds in corpus/ are whole requests (mode 0): method calls whose
// CIMObject header names their object, or another class or instance.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "../../../../cimom/WexaServices/WexaUtilities/fuzz/fuzz_log.h"
#include "AdapterTestSupport.h"
#include "IntrinsicMethodTable.h"
#include "MetadataTestSupport.h"
#include "WexaBaseException.h"

namespace {

using cxameta::type;

// CX_Widget's declarations: every kind of type, alone and as an array, an
// embedded instance and a reference; Retag takes the same as parameters.
WXNSmrPtr<IWexaClass> widget()
{
    static const WXNSmrPtr<IWexaClass> made = [] {
        WXNSmrPtr<cxameta::Class> c(new cxameta::Class("CX_Widget"));
        cxameta::MethodDef& retag = c->method("Retag", type("uint32"));
        for (const char* name : {"string", "boolean", "uint8", "sint8", "uint16", "sint16", "uint32", "sint32",
                                 "uint64", "sint64", "real32", "real64", "char16", "datetime"}) {
            const std::string scalar = std::string("A") + name;
            const std::string array = std::string("Many") + name;
            c->property(scalar.c_str(), type(name));
            c->property(array.c_str(), type(name, false, true));
            retag.add(scalar.c_str(), type(name));
            retag.add(array.c_str(), type(name, false, true));
        }
        c->property("Id", type("string"));
        c->property("Link", type("CX_Widget", true));
        c->property("Inner", type("CX_Widget", false, false, true));
        c->property("Inners", type("CX_Widget", false, true, true));
        retag.add("NewTags", type("string", false, true));
        retag.add("Others", type("CX_Widget", true, true));
        WXNSmrPtr<IWexaClass> result;
        CopySmrPtr(result, c);
        return result;
    }();
    return made;
}

class FuzzContext : public cxatest::TestContext {
public:
    FuzzContext() : cxatest::TestContext(false) {}
    WXNSmrPtr<IWexaClass> getClass(const WXNString&, const WXNString& className) override
    {
        return className.equalsIgnoreCase("CX_Widget") ? widget() : WXNSmrPtr<IWexaClass>();
    }
};

std::string head(const std::string& cimHeaders, size_t bodyLength)
{
    return "POST /cimom HTTP/1.1\r\nHost: localhost\r\n"
           "Content-Type: application/xml; charset=\"utf-8\"\r\nCIMOperation: MethodCall\r\n" +
           cimHeaders + "Content-Length: " + std::to_string(bodyLength) + "\r\n\r\n";
}

// The handler answers every operation it is given with "not found", as the
// real one does for an unknown object; results and their writers are the
// operation tests' concern.
cxatest::TestContext& context()
{
    static FuzzContext instance;
    static const bool answering = [] {
        instance.handler.onCall = [] {
            throw WexaBaseException("Fuzz", "handler", "", "no such object", 6);
        };
        return true;
    }();
    (void)answering;
    return instance;
}

cimxmlpa::CIMXMLAdapter& adapter()
{
    static cimxmlpa::CIMXMLAdapter instance(context());
    return instance;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    wxnfuzz::quietServerLog();
    WXNLog::Initialize(WXNLog::SECURITYLOG, new wxnfuzz::NullDestination(), "fuzz");
    adapter();
    QumoConfigManager::getInstance()->setBool("Security", "CIMRequest_AuthenticationEnabled",
                                              false);
    QumoConfigManager::getInstance()->setString("QUMO", "HTTPTransferEncoding", "None");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    std::string request;
    const unsigned mode = data[0] % 3;
    if (mode == 0) {
        request.assign(reinterpret_cast<const char*>(data) + 1, size - 1);
    } else if (mode == 1) {
        const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
        request = head("CIMBatch: CIMBatch\r\n", body.size()) + body;
    } else {
        const std::string body(reinterpret_cast<const char*>(data) + 2, size - 2);
        const char* method =
            cimxmlpa::IntrinsicMethodTable::at(data[1] % cimxmlpa::IntrinsicMethodTable::size())
                .methodName;
        request = head(std::string("CIMMethod: ") + method + "\r\nCIMObject: root%2Fcimv2\r\n",
                       body.size()) +
                  body;
    }
    try {
        cxatest::run(adapter(), request);
    } catch (const WexaBaseException&) {
        // the HTTP reader's refusals of a broken head
    }
    context().handler.calls.clear();
    // Every request counted in is counted out again.
    if (context().registered != context().deregistered)
        std::abort();
    return 0;
}
