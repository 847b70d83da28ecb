#include "CIMOMUtilityLog.h"

#include "SetupWebForm.h"
#include "WXNHTTPException.h"
#include "WXNHTTPRequest.h"

bool CIMOMUtilityLog::SwitchDebug(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, bool, WXNString& path,
                                  WXNString&)
{
    static const WXNString Capture("capturelog.txt");
    static const WXNString Duplication("duplicationlog.txt");
    if (path.beginsWith("/UtilityLog/capture", 0))
        GetUtilityLogFile(out, request, Capture);
    else if (path.beginsWith("/UtilityLog/duplication", 0))
        GetUtilityLogFile(out, request, Duplication);
    else
        return true;
    return false;
}

void CIMOMUtilityLog::GetUtilityLogFile(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, const WXNString&)
{
    // Neither log is kept here: the text stays empty, which is not found.
    qumo::webform::sendPage(out, request, "404", "File Not Found", "<HTML><P>Wexaline 6.0</P></HTML>",
                            "text/html", true);
    if (request.getContentLength() > 0)
        throw WXNHTTPException("RequestHandler::_processGETOrHEAD", "Input stream may have data remaining",
                               WXN_HTTP_ERROR_TERMINATE_CONNECTION);
}
