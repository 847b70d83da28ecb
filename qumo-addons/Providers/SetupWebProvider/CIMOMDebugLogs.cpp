// The support site's log page, marker, log deletion, level switches and
// the indication and request logging switches.
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>

#include "CIMOMDebug.h"
#include "CIMOMDebugSupport.h"
#include "CIndicationNotifier.h"
#include "QumoConfigManager.h"
#include "SetupWebForm.h"
#include "WXNGenericHTTPOStream.h"
#include "WXNHTTPDate.h"
#include "WXNHTTPException.h"
#include "WXNHTTPRequest.h"
#include "WXNHTTPResponse.h"
#include "WXNLog.h"
#include "WexaBaseException.h"

namespace qumo {

namespace {

using debugsite::anchor;
using debugsite::backLink;
using debugsite::sendReport;

const char* const LevelFile = "cimomlog.xml";
const char* const NotFoundBody = "<HTML><P>Wexaline 6.0</P></HTML>";

// The log's text for a page: markup escaped; a zero byte, which would end
// the text for a browser, shown as the replacement character.
std::string escapedText(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    size_t start = 0;
    while (start <= text.size()) {
        size_t nul = text.find('\0', start);
        if (nul == std::string::npos)
            nul = text.size();
        if (nul > start) {
            const WXNString piece = webform::escape(WXNString(text.data() + start, nul - start));
            out.append(piece.data(), piece.length());
        }
        if (nul < text.size())
            out += "&#65533;";
        start = nul + 1;
    }
    return out;
}

// Request logging is the HTTP trace of requests and answers: the Log
// settings HTTPTraceInput and HTTPTraceOutput, which each connection reads
// again after every request it answers.
const char* const TraceCategory = "Log";
const char* const TraceKeys[] = {"HTTPTraceInput", "HTTPTraceOutput"};

bool requestLogging()
{
    QumoConfigManager* settings = QumoConfigManager::getInstance();
    bool all = true;
    for (const char* key : TraceKeys) {
        bool on = false;
        all = settings->getBool(TraceCategory, key, on) && on && all;
    }
    return all;
}

// Switches the trace and tells the state it is then in, from the
// settings.
WXNString requestLoggingReport(bool on)
{
    QumoConfigManager* settings = QumoConfigManager::getInstance();
    for (const char* key : TraceKeys)
        settings->setBool(TraceCategory, key, on);
    const bool now = requestLogging();
    WXNString text("<HTML>");
    if (now != on) {
        debugsite::log(WXNString("Request logging could not be turned ") + (on ? "on" : "off"),
                       WexaTraceLog::WEXA_ERROR);
        text += WXNString("Request logging could not be turned ") + (on ? "on" : "off") + "; it is <B>" +
                (now ? "on" : "off") + "</B>.";
        return text;
    }
    text += WXNString("Request logging has been turned <B>") + (on ? "on" : "off") + "</B>.";
    WXNString name;
    try {
        name = WXNLog::getLogFileName(WXNLog::getHTTPTraceDest());
    } catch (const WexaBaseException&) {
        // Without a trace log set up the page names no file.
    }
    if (on && !name.isNull()) {
        // The file's name only: where the run directory lies is no page's business.
        const std::string file(name.data(), name.length());
        text += WXNString(" From the next request on, requests and answers are written to ") +
                webform::escape(file.substr(file.rfind('/') + 1).c_str()) + ".";
    }
    return text;
}

void sendNotFoundPage(WXNGenericHTTPOStream& out, WXNHTTPRequest& request)
{
    webform::sendPage(out, request, "404", "File Not Found", NotFoundBody, "text/html", true);
    if (request.getContentLength() > 0)
        throw WXNHTTPException("RequestHandler::_processGETOrHEAD", "Input stream may have data remaining",
                               WXN_HTTP_ERROR_TERMINATE_CONNECTION);
}

// Whether the server log file was emptied: made anew or shorter than
// before. A failure leaves it as it was; a log that is no file here has
// nothing to look at.
bool emptied(const WXNString& name, bool existed, const struct stat& before)
{
    if (!existed)
        return true;
    struct stat after;
    if (stat(name.data(), &after) != 0)
        return false;
    return after.st_ino != before.st_ino || after.st_dev != before.st_dev || after.st_size < before.st_size ||
           before.st_size == 0;
}

std::mutex levelFileLock;

// Replaces the level file whole; 0 or the error.
int writeLevelFile(const WXNString& severity)
{
    const std::string text = std::string("<WexaTRACE><MODE>ENABLED</MODE><LOGGING_FACILITY>TRACE_FILE"
                                         "</LOGGING_FACILITY><SEVERITY>") +
                             severity.data() + "</SEVERITY><VERBOSITY>WEXA_DEBUG_LOW</VERBOSITY></WexaTRACE>";
    const std::string temporary = std::string(LevelFile) + ".new";
    std::lock_guard<std::mutex> guard(levelFileLock);
    FILE* f = fopen(temporary.c_str(), "wb");
    if (f == nullptr)
        return errno;
    const bool written = fwrite(text.data(), 1, text.size(), f) == text.size();
    int error = written ? 0 : (errno != 0 ? errno : EIO);
    if (fclose(f) != 0 && error == 0)
        error = errno;
    if (error == 0 && rename(temporary.c_str(), LevelFile) != 0)
        error = errno;
    if (error != 0)
        remove(temporary.c_str());
    return error;
}

}  // namespace

// ---- the log page ------------------------------------------------------------------

void CIMOMDebug::GetCIMOMLogFile(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, const WXNString& filePath,
                                 const WXNString& securityToken, const WXNString& backLink, const WXNString& title)
{
    (void)securityToken;
    struct stat status;
    const bool known = !filePath.isNull() && stat(filePath.data(), &status) == 0 && S_ISREG(status.st_mode);
    const WXNString* since = request.getIfModifiedSince();
    if (known && since != nullptr) {
        const WXNHTTPDate asked(*since);
        if (asked.isValid() && asked == WXNHTTPDate(status.st_mtime)) {
            WXNHTTPResponse response(request.getProtocol(), "304", "Not Modified");
            response.setDate(WXNHTTPDate::getCurrentDate());
            webform::writeHead(response, out);
            out.flush();
            return;
        }
    }
    std::ifstream file;
    if (known)
        file.open(filePath.data(), std::ios::in | std::ios::binary);
    if (!known || !file.is_open()) {
        sendNotFoundPage(out, request);
        return;
    }
    std::string text(static_cast<size_t>(status.st_size), '\0');
    file.read(&text[0], static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(file.gcount() > 0 ? file.gcount() : 0));

    std::string body = "<HTML>\n";
    const WXNString head = WXNString("<HEAD><Title>") + webform::escape(title) + "</Title></HEAD>\n";
    body.append(head.data(), head.length());
    body += "\n<BODY>\n\n<p><pre>\n";
    body += escapedText(text);
    body += "\n</pre></p>\n<BR>\n";
    const WXNString back = anchor(webform::escape(backLink), "Back To Main Menu");
    body.append(back.data(), back.length());
    body += "\n\n</BODY>\n</HTML>\n";

    WXNHTTPResponse response(request.getProtocol(), "200", "OK");
    response.setContentType("text/html");
    response.setDate(WXNHTTPDate::getCurrentDate());
    response.setHeaderField("Cache-Control", "no-cache", false);
    response.setLastModified(WXNHTTPDate(status.st_mtime).getString());
    response.setContentLength(body.size());
    webform::writeHead(response, out);
    webform::writeBody(out, request, WXNString(body.data(), body.size()));
}

// ---- report pages ------------------------------------------------------------------

void CIMOMDebug::PlaceMarkerInLog(WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                                  const WXNString& securityToken)
{
    (void)securityToken;
    debugsite::log(std::string(88, '#').c_str(), WexaTraceLog::WEXA_ERROR);
    sendReport(out, request,
               WXNString("<HTML>Marker was placed in log file.<BR>") + backLink() + "<BR>" +
                   anchor("/QumoDebug/log", "Display log") + "</HTML>");
}

void CIMOMDebug::PlaceMarkerInLog(WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                                  const WXNString& securityToken, const WXNString& back)
{
    (void)securityToken;
    debugsite::log(std::string(88, '#').c_str(), WexaTraceLog::WEXA_ERROR);
    sendReport(out, request,
               WXNString("<HTML>Marker was placed in log file.<BR>") +
                   anchor(webform::escape(back), "Back to debug menu") + "<BR>" +
                   anchor("/QumoConfig/log", "Display log") + "</HTML>");
}

void CIMOMDebug::DeleteLogFile(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, const WXNString& securityToken)
{
    (void)securityToken;
    debugsite::log("Reset cimom log file by Debug web request...");
    const WXNString name = WXNLog::getLogFileName(WXNLog::CIMOMLOG);
    struct stat before;
    const bool existed = !name.isNull() && stat(name.data(), &before) == 0;
    int result = WXNLog::deleteLogFile(WXNLog::CIMOMLOG);
    if (result == 0 && !emptied(name, existed, before))
        result = EIO;
    WXNString text("<HTML>Deleting CIMOM log file: ");
    text += result == 0 ? WXNString(" Success.") : WXNString(" Failed (") + WXNString::itoa(result, 10) + ")";
    sendReport(out, request, text + "<BR>" + backLink() + "</HTML>");
    WXNLog::open(WXNLog::CIMOMLOG);
}

void CIMOMDebug::PlaceMarkerInIndicationsLog(WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                                             const WXNString& securityToken)
{
    (void)securityToken;
    debugsite::log("Place Marker in indications log file by Debug web request...");
    CIndicationNotifier::placeMarker();
    sendReport(out, request,
               WXNString("<HTML>Placing Marker in indications log file:  Success.<BR>") + backLink() + "</HTML>");
}

void CIMOMDebug::ClearIndicationsLogFile(WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                                         const WXNString& securityToken)
{
    (void)securityToken;
    debugsite::log("Reset indications log file by Debug web request...");
    CIndicationNotifier::clearIndicationsLog();
    sendReport(out, request,
               WXNString("<HTML>resetting indications log file:  Success.<BR>") + backLink() + "</HTML>");
}

void CIMOMDebug::RequestLoggingOn(WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                                  const WXNString& securityToken)
{
    (void)securityToken;
    debugsite::log("Turn on request logging by Debug web request...");
    sendReport(out, request, requestLoggingReport(true) + "<BR>" + backLink() + "</HTML>");
}

void CIMOMDebug::RequestLoggingOff(WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                                   const WXNString& securityToken)
{
    (void)securityToken;
    debugsite::log("Turn off request logging by Debug web request...");
    sendReport(out, request, requestLoggingReport(false) + "<BR>" + backLink() + "</HTML>");
}

void CIMOMDebug::ToggleLogIndication(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, bool on,
                                     const WXNString& securityToken)
{
    (void)securityToken;
    debugsite::log("Toggle log indication");
    CIndicationNotifier::logIndications(on);
    // The state as the notifier now has it.
    sendReport(out, request,
               WXNString("<HTML>Indication logging is <B>") +
                   (CIndicationNotifier::isLoggingIndications() ? "On" : "Off") + "</B>.<P><BR><BR>" +
                   backLink() + "</HTML></HTML>");
}

void CIMOMDebug::SetLoggingParameters(WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                                      const WXNString& severity, const WXNString& securityToken,
                                      const WXNString& back)
{
    (void)securityToken;
    debugsite::log("Set logging by parameters Debug web request...");
    const int error = writeLevelFile(severity);
    WXNString text("<HTML>");
    if (error == 0) {
        text += "Logging parameters have been changed.";
    } else {
        const WXNString reason = WXNString("Logging parameters could not be changed: ") + LevelFile + ": " +
                                 strerror(error);
        debugsite::log(reason, WexaTraceLog::WEXA_ERROR);
        text += webform::escape(reason);
    }
    sendReport(out, request, text + "<BR>" + anchor(webform::escape(back), "Back to Main Menu") + "</HTML>");
}

}  // namespace qumo
