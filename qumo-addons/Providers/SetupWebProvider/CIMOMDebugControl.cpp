// The support site's stop, terminate and resets.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "CIMOMDebug.h"
#include "CIMOMDebugSupport.h"
#include "CIMOMDirectoryHelper.h"
#include "SetupWebForm.h"
#include "WXNGenericHTTPOStream.h"
#include "WXNHTTPRequest.h"
#include "WXNHTTPResponse.h"
#include "dv_si_shutdown.h"

namespace qumo {

namespace {

using debugsite::backLink;

// An answer after which the server ends: the connection is not kept.
void sendFinal(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, const WXNString& body)
{
    webform::sendPage(out, request, "200", "OK", body, nullptr,
                      request.getProtocolEnum() == WXNHTTPOperation::HTTP_VERSION_1_1);
    // Everything goes out before the process does.
    out.reset();
}

// The reset's text: each account file and what became of it.
WXNString removeAccountFiles()
{
    WXNString local;
    WXNString global;
    CIMOMDirectoryHelper::accountFiles(debugsite::commonDir(), local, global);
    WXNString text;
    for (const CIMOMDirectoryHelper::Removal& r : CIMOMDirectoryHelper::removeAccountFiles({local, global})) {
        if (!r.existed)
            text += WXNString("There was no file to remove at ") + webform::escape(r.file) + ". <BR>";
        else if (r.error == 0)
            text += WXNString("Removed ") + webform::escape(r.file) + ". <BR>";
        else
            text += WXNString("Could not remove ") + webform::escape(r.file) + ": " + strerror(r.error) + ". <BR>";
    }
    return text;
}

}  // namespace

WXNString CIMOMDebug::_deleteDirectoryFiles()
{
    // No directory provider serves this system: there is nothing to clear.
    return "No directory files are kept on this system: nothing was cleared.";
}

WXNString CIMOMDebug::_stopText()
{
    debugsite::log("Stopping CIMOM by Debug web request...");
    return "CIMOM has been stopped.";
}

void CIMOMDebug::_shutdown(WXNGenericHTTPOStream&, int code)
{
    debugsite::log("Shutting down CIMOM per debug page request", WexaTraceLog::WEXA_INFORMATION, "CIMOMSetup");
    webform::endServerAfterThisRequest(code);
}

void CIMOMDebug::StopCIMOM(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, const WXNString&)
{
    sendFinal(out, request, WXNString("<HTML>") + _stopText() + "<BR>" + backLink() + "</HTML>");
    _shutdown(out, 0);
}

void CIMOMDebug::TerminateCIMOM(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, const WXNString&)
{
    debugsite::log("Terminating CIMOM by Debug web request...");
    sendFinal(out, request, WXNString("<HTML>CIMOM has been terminated.<BR>") + backLink() + "</HTML>");
    debugsite::log("Terminate CIMOM per debug page request", WexaTraceLog::WEXA_ERROR, "CIMOMSetup");
    // At once: the exit handlers would tear down objects that the server's
    // running threads still wait on, and hang.
    std::fflush(nullptr);
    _exit(0);
}

void CIMOMDebug::ClearDirectoryFiles(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, const WXNString&)
{
    debugsite::log("Clear out directory files by debug web request...");
    debugsite::sendReport(out, request,
                          WXNString("<HTML>") + _deleteDirectoryFiles() + "<BR>" + backLink() + "</HTML>");
}

void CIMOMDebug::ResetConfigFiles(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, const WXNString&)
{
    debugsite::log("Resetting CIMOM state by Debug web request...");
    const WXNString directory = _deleteDirectoryFiles();
    // Nothing the server runs reads those files: it goes on as it is.
    debugsite::sendReport(out, request,
                          WXNString("<HTML>") + directory + "<BR>" + removeAccountFiles() +
                              "The server keeps running: nothing it runs reads these files.<BR>" +
                              backLink() + "</HTML>");
}

void CIMOMDebug::_resetAll(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, const WXNString&)
{
    debugsite::log("Clear out directory files by debug web request...");
    WXNString body = WXNString("<HTML>") + _deleteDirectoryFiles() + "<BR>";
    debugsite::log("Resetting CIMOM state by Debug web request...");
    body += removeAccountFiles();
    body += _stopText() + "<BR>" +
            (webform::restartedBySupervisor() ? "Its supervisor starts it again." : webform::NotRestartedText) +
            "<BR>" + backLink() + "</HTML>";
    sendFinal(out, request, body);
    // Its menu entry restarts the server.
    _shutdown(out, DV_SI_EXIT_RESTART);
}

}  // namespace qumo
