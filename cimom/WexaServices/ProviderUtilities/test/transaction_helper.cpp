// Child program of the transaction-record tests: keeps records alive until
// the watchdog ends the process, so the test can read which timer fired.
//
//   transaction_helper <dir> values      a record from values fires; one
//                                        released and one restarted to -1
//                                        must not
//   transaction_helper <dir> operation   a record from an operation fires
#include <unistd.h>

#include <string>

#include "WXNLog.h"
#include "WexaTransactionInfo.h"
#include "WxnTransactionFakes.h"

namespace {

const int kNeverFired = 99;

WXNSmrPtr<WexaTransactionInfo> fromValues(const char* className, const char* method, int timeout)
{
    return WXNSmrPtr<WexaTransactionInfo>(new WexaTransactionInfo(
        WXNSmrPtr<WexaProviderAuthorization>(), className, method, timeout, "", "", "", "", ""));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    std::string dir = argv[1];
    std::string mode = argv[2];
    WXNLog::Initialize(WXNLog::CIMOMLOG, dir.c_str(), "cimomlog.txt", "ENABLED", "TRACE_FILE",
                       "WEXA_TRACE", "WEXA_DEBUG_HIGH", 3864000, 3);

    WXNSmrPtr<WexaTransactionInfo> kept;
    WXNSmrPtr<WexaTransactionInfo> stopped;
    if (mode == "values") {
        fromValues("CIM_Gone", "Away", 0);
        stopped = fromValues("CIM_Stopped", "Early", 0);
        stopped->restartTimer(-1);
        kept = fromValues("CIM_Foo", "Bar", 0);
    } else if (mode == "operation") {
        WXNSmrPtr<IWexaOperation> op(new FakeOperation("CIM_Disk", "EnumerateInstances"));
        kept = new WexaTransactionInfo(op, 0);
    } else {
        return 2;
    }
    sleep(60);
    return kNeverFired;
}
