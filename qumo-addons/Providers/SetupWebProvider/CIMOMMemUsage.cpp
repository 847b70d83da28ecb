#include "CIMOMMemUsage.h"

#include <mutex>

#include "CIMOMI18N.h"
#include "CIMOMWebPageTools.h"
#include "SetupWebForm.h"
#include "WXNHTTPAuthentication.h"
#include "WXNHTTPRequest.h"
#include "WXNLog.h"

namespace {

// Display name, object, instance, counter and unit of each counter.
const char* const PerfCounterArray[30] = {
    "CIMOM VMSize",       "Process", "WexaCimom", "Virtual Bytes",    "bytes",
    "CIMOM PrivateBytes", "Process", "WexaCimom", "Private Bytes",    "bytes",
    "CIMOM Handles",      "Process", "WexaCimom", "Handle Count",     "handles",
    "CIMOM UPTime",       "Process", "WexaCimom", "Elapsed Time",     "seconds",
    "CIMOM CPUTime",      "Process", "WexaCimom", "% Processor Time", "percent of UPTime",
    "Hard Page Faults",   "Memory",  "",          "Page Faults/sec",  "hard page faults/sec",
};

std::once_flag created;

}  // namespace

PerfCounter::PerfCounter(const WXNString& displayName, const WXNString& objectName, const WXNString& instanceName,
                         const WXNString& counterName, const WXNString& unit)
    : _objectName(objectName), _instanceName(instanceName), _counterName(counterName), _unit(unit),
      _displayName(displayName)
{
}

CIMOMMemUsage* CIMOMMemUsage::_memUsageInstance = nullptr;

CIMOMMemUsage::CIMOMMemUsage()
    : _perfCounters(new WXNValSlist<WXNSmrPtr<PerfCounter> >()), _loggedIN(false)
{
    for (size_t i = 0; i < 30; i += 5)
        _perfCounters->append(WXNSmrPtr<PerfCounter>(new PerfCounter(
            PerfCounterArray[i], PerfCounterArray[i + 1], PerfCounterArray[i + 2], PerfCounterArray[i + 3],
            PerfCounterArray[i + 4])));
}

CIMOMMemUsage::~CIMOMMemUsage() {}

CIMOMMemUsage* CIMOMMemUsage::GetInstance()
{
    std::call_once(created, [] { _memUsageInstance = new CIMOMMemUsage(); });
    return _memUsageInstance;
}

void CIMOMMemUsage::ReleaseInstance()
{
    delete _memUsageInstance;
    _memUsageInstance = nullptr;
}

void CIMOMMemUsage::_refreshCounters()
{
    for (size_t i = 0; i < _perfCounters->entries(); ++i)
        _perfCounters->at(i)->refresh();
}

void CIMOMMemUsage::displayMemUsage(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, const WXNString& target,
                                    bool isPPP)
{
    if (!isPPP && !_loggedIN.load()) {
        _login(out, request, target, isPPP);
        return;
    }
    if (target.beginsWith("/ResourceUsage/logout", 0)) {
        _logout(out, request);
        return;
    }
    _refreshCounters();
    WXNString body("<HTML><TITLE>Performance Counters</TITLE><H1>Performance Counters</H1>");
    for (size_t i = 0; i < _perfCounters->entries(); ++i) {
        const WXNSmrPtr<PerfCounter>& c = _perfCounters->at(i);
        body += WXNString("<P>") + c->getName() + " (" + c->getUnit() + ")" + ": " + c->getValue();
    }
    body += "<P>\n <HR>\n <P>\n <A HREF=\"/ResourceUsage/logout\"><EM>Log out</EM></A><BR></HTML>";
    qumo::webform::sendPage(out, request, "200", "OK", body, nullptr);
}

void CIMOMMemUsage::_login(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, const WXNString& target,
                           bool isPPP)
{
    const WXNString names[] = {"Username", "Password", WXNString()};
    WXNValSlist<WXNString> fields;
    qumo::CIMOMWebPageTools::ParseParameters(target, names, fields, true);
    const WXNuint32 answer = qumo::CIMOMWebPageTools::ValidateUser(
        fields.at(0), fields.at(1), "global", WXNHTTPAuthentication::DIGEST_METHOD, WXNString(""));
    if (answer == 0) {
        qumo::CIMOMWebPageTools::DisplayLoginPage(out, request, "Resource Usage", target, WXNString(""),
                                                  &CIMOMI18N::getInstance(), true, WXNString(""), false,
                                                  WXNString(""));
    } else if (answer == 2) {
        _displayCIMOMNotInitialized(out, request);
    } else {
        _loggedIN.store(true);
        displayMemUsage(out, request, target, isPPP);
    }
}

void CIMOMMemUsage::_logout(WXNGenericHTTPOStream& out, WXNHTTPRequest& request)
{
    WXNLog::log("CIMOM", "Resource Usage page logged out.", WexaTraceLog::WEXA_INFORMATION,
                WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
    qumo::webform::sendPage(out, request, "200", "OK",
                            "<HTML><P>Resource Usage<HR><P>Logout successful.</HTML>", nullptr);
    _loggedIN.store(false);
}

void CIMOMMemUsage::_displayCIMOMNotInitialized(WXNGenericHTTPOStream& out, WXNHTTPRequest& request)
{
    qumo::webform::sendPage(
        out, request, "200", "OK",
        "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n<html>\n"
        "<META http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
        "<head><title>CIMOM Not Initialized</title></head>\n<body>\n<i>Resource Usage</i>\n"
        "<hr width=\"100%\" size=\"2\"><br>\n"
        "The Management Server is not fully initialized.  Please try again in a few minutes.<br>\n"
        "</html>\n",
        nullptr);
}
