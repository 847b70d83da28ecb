// libFuzzer entry for the form parameter reader: every input is read as a
// URI query, as a body with a Content-Length and as a chunked body, and
// every pair is looked up again, so a read past a buffer shows up under
// AddressSanitizer. Refused input gives an empty list, never a crash.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "WXNGenericHTTPIStream.h"
#include "WXNHTTPFormParameters.h"
#include "WXNHTTPRequest.h"
#include "WXNLog.h"

namespace {

class NullDestination : public qumo::log::ILogDestination
{
public:
    void log(const char*, Severity, uint32_t, const char*) override {}
    Severity getSeverity() const override { return LOGSEV_TRACE; }
    void setSeverity(Severity) override {}
    int truncateFile() override { return 0; }
};

class BytesStream : public WXNGenericHTTPIStream {
public:
    explicit BytesStream(const std::string& bytes) : WXNGenericHTTPIStream(nullptr), _buffer(bytes)
    {
        rdbuf(&_buffer);
    }
    void waitdata(int) override {}
    void reset() override {}
    void setStreamType(StreamType type, int) override { _type = type; }
    StreamType getStreamType() override { return _type; }
    bool isPPP() const override { return false; }
    bool isLoopback() const override { return true; }
    bool isSecure() const override { return false; }

private:
    std::stringbuf _buffer;
    StreamType _type = WXNGenericHTTPStreamBuf::NotEncoded;
};

void walk(const WXNHTTPFormParameters& form)
{
    WXNValSlistIterator<WXNHTTPFormParameters::ParameterPtr> it(form.getParameters());
    while (it()) {
        const WXNString name = it.key()->getName();
        if (form.getParamByName(name).IsNull())
            __builtin_trap();
        form.getParamInt(name);
        form.getParametersByName(name);
        it.key()->getValueAsBoolean();
    }
    form.getParametersAsHtmlString();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool logReady = [] {
        WXNLog::Initialize(WXNLog::CIMOMLOG, new NullDestination(), "fuzz.log");
        return true;
    }();
    (void)logReady;

    const std::string bytes(reinterpret_cast<const char*>(data), size);
    walk(WXNHTTPFormParameters(WXNString(bytes.data(), bytes.size())));

    for (int chunked = 0; chunked < 2; ++chunked) {
        WXNHTTPRequest request;
        if (chunked)
            request.setTransferEncoding("chunked");
        else
            request.setContentLength(size);
        BytesStream in(bytes);
        walk(WXNHTTPFormParameters(&in, request));
    }
    return 0;
}
