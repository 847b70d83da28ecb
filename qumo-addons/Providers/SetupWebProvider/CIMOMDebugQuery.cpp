// The support site's query page and its subscription, counter and
// domain-node pages.
#include <sstream>
#include <string>
#include <vector>

#include "CIMOMDebug.h"
#include "CIMOMDebugSupport.h"
#include "CIMOMException.h"
#include "CIMOMWebPageTools.h"
#include "CIMUtil.h"
#include "CWXNCIMException.h"
#include "CWebSessionManager.h"
#include "CWexaProviderException.h"
#include "IWexaClientIndicationManager.h"
#include "IWexaRepository.h"
#include "ProviderRequest.h"
#include "QumoConfigManager.h"
#include "SetupWebForm.h"
#include "WXNGenericHTTPOStream.h"
#include "WXNHTTPRequest.h"
#include "WXNHTTPResponse.h"
#include "WXNSAX.h"
#include "WXNQL_DataTable.h"
#include "WXNQL_Exception.h"
#include "WXNQL_InstanceSource.h"
#include "WXNQL_Lexer.h"
#include "WXNQL_ParseException.h"
#include "WXNQL_Query.h"
#include "WXNQL_SymbolTable.h"
#include "WexaProviderPluginManager.h"

namespace qumo {

namespace {

using debugsite::backLink;

// The example answers on every configuration: the object manager itself.
const char* const DefaultNameSpace = "interop";
const char* const DefaultStatement =
    "SELECT CIM_ObjectManager.Name,CIM_ObjectManager.ElementName,CIM_ObjectManager.Started FROM CIM_ObjectManager";
const char* const OpenElements =
    "<CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.0\"><MESSAGE ID=\"877\" PROTOCOLVERSION=\"1.0\"><SIMPLERSP>"
    "<IMETHODRESPONSE NAME=\"ExecuteQuery\">";
const char* const CloseElements = "</IMETHODRESPONSE></SIMPLERSP></MESSAGE></CIM>";

// The server's instances as the web session's user may read them.
class SessionInstances : public WXNQL_InstanceSource {
public:
    explicit SessionInstances(const webform::TokenPtr& token) : _token(token) {}

    WXNSmrPtr<IWexaClass> getClass(const WXNString& nameSpace, const WXNString& className) override
    {
        WexaProviderPluginManager* manager = WexaProviderPluginManager::getWexaProviderPluginManager();
        if (manager == nullptr || manager->getRepository().IsNull())
            return WXNSmrPtr<IWexaClass>();
        return manager->getRepository()->getClass(nameSpace, className);
    }
    InstanceList enumerateInstances(const WXNString& nameSpace, const WXNString& className,
                                    const PropertyList& propertyList, const WXNString&, const WXNString&) override
    {
        return granted(ProviderRequest::enumerateInstances(_token, nameSpace, className, propertyList), nameSpace,
                       className);
    }
    InstanceList associators(const WXNString& nameSpace, const WXNSmrPtr<IWexaInstanceName>& objectName,
                             const WXNString& assocClass, const WXNString& resultClass,
                             const PropertyList& propertyList) override
    {
        return granted(
            ProviderRequest::associators(_token, nameSpace, objectName, assocClass, resultClass, propertyList),
            nameSpace, assocClass);
    }
    InstanceList references(const WXNString& nameSpace, const WXNSmrPtr<IWexaInstanceName>& objectName,
                            const WXNString& assocClass, const PropertyList&) override
    {
        return granted(ProviderRequest::references(_token, nameSpace, objectName, assocClass), nameSpace,
                       assocClass);
    }
    WXNSmrPtr<IWexaObject> getInstance(const WXNString& nameSpace, const WXNSmrPtr<IWexaInstanceName>& instanceName,
                                       const PropertyList& propertyList) override
    {
        return ProviderRequest::getInstance(_token, nameSpace, instanceName, propertyList);
    }

private:
    // A read that gives no list is an error, not an empty answer: a class
    // the namespace does not have, or a refusal.
    InstanceList granted(const InstanceList& list, const WXNString& nameSpace, const WXNString& className)
    {
        if (!list.IsNull())
            return list;
        if (getClass(nameSpace, className).IsNull())
            throw CWXNCIMException("Class not found: " + className + " in namespace " + nameSpace, 5);
        throw CWXNCIMException("Access denied to " + className, 2);
    }

    webform::TokenPtr _token;
};

void queryLog(const WXNString& text)
{
    debugsite::log(text, WexaTraceLog::WEXA_ERROR, "CQL");
}

// The statement's rows, or the ERROR element; logged as the page logs them.
std::string runQuery(const WXNString& query, const WXNString& nameSpace, const WXNString& securityToken)
{
    std::ostringstream rows;
    WXNString error;
    int code = 0;
    // What went wrong, in the reader's words: the statement that does not
    // read, or the reason the server did not run it.
    auto failed = [&](const WexaBaseException& e, const char* kind, int status) {
        WXNString why = e.getMessage();
        why.trim(" \t\r\n");
        error = WXNString(kind) + (why.isNull() ? WXNString("the server gave no reason") : why) + ".";
        code = status;
    };
    try {
        WXNQL_SymbolTable outer(nullptr);
        WXNQL_SymbolTable symbols(&outer);
        SessionInstances source(CWebSessionManager::getInstance()->getSecurityToken(securityToken));
        symbols.setInstanceSource(&source);
        WXNQL_Lexer lexer(query, false);
        WXNSmrPtr<WXNQL_Executable> statement =
            WXNQL_Query::parse(symbols, lexer, false, WXNString(""), WXNString(""), nameSpace);
        WXNSmrPtr<WXNQL_DataTable> table(new WXNQL_DataTable());
        statement->execute(symbols, table, &rows, nameSpace);
        return rows.str() + CloseElements;
    } catch (const CWexaProviderException& e) {
        failed(e, "The query was not run: ", e.getCode());
    } catch (const CIMOMException& e) {
        failed(e, "The query was not run: ", e.getCode());
    } catch (const CWXNCIMException& e) {
        failed(e, "The query was not run: ", e.getCode());
    } catch (const WXNQL_Exception& e) {
        failed(e, "The query was not run: ", static_cast<int>(e.getCIMErrorCode()));
    } catch (const WXNQL_ParseException& e) {
        failed(e, "The query does not read as CQL: ", static_cast<int>(e.getCIMErrorCode()));
    } catch (...) {
        const WXNString unnamed = "The query was not run: it failed for a reason the server could not name.";
        queryLog(unnamed);
        const WXNString element = CIMUtil::CreateCIMErrorMsg(1, unnamed);
        return std::string(element.data(), element.length()) + CloseElements;
    }
    queryLog(error);
    // The rows written before the failure are dropped, so that the
    // document stays well formed.
    const WXNString element = CIMUtil::CreateCIMErrorMsg(code, error);
    return std::string(element.data(), element.length()) + CloseElements;
}

// The query's answer as the result page: the columns of the select list,
// one row per selected row (an array as its elements, one per line), or
// the error. Made here, so that no browser needs a stylesheet for it.
class ResultPage : public WXNSAXElementHandler, public WXNSAXBodyHandler {
public:
    bool processStartElement(const WXNString& name, const WXNXMLAttributeList& attributes) override
    {
        const std::string n = name.data();
        if (n == "ERROR") {
            // The words alone: the status number tells a reader nothing.
            WXNString description;
            attributes.getAttributeByName("DESCRIPTION", description);
            _page += "<p id=\"error\">" + text(description) + "</p>\n";
        } else if (n == "TABLE") {
            _rows = 0;
            _page += "<table id=\"results\" border=\"1\" cellpadding=\"3\">\n";
        } else if (n == "TABLEROW.DECLARATION" || n == "TABLEROW") {
            if (n == "TABLEROW")
                ++_rows;
            _page += "<tr>";
        } else if (n == "TABLECELL.DECLARATION") {
            WXNString column;
            attributes.getAttributeByName("NAME", column);
            _page += "<th>" + text(column) + "</th>";
        } else if (!_open.empty() && _open.back() == "TABLEROW") {
            _page += "<td>";
            _cellDepth = _open.size() + 1;
        } else if (n == "VALUE" && _open.size() == _cellDepth && isArray(_open.back()) && _arrayValues++ > 0) {
            _page += "<br/>";
        }
        if (n == "VALUE.NULL" && _cellDepth != 0)
            _page += "<i>NULL</i>";
        if (isArray(n))
            _arrayValues = 0;
        _open.push_back(n);
        return true;
    }
    bool processEndElement(const WXNString& name, const WXNXMLAttributeList&) override
    {
        const std::string n = name.data();
        _open.pop_back();
        if (n == "TABLE")
            _page += "</table>\n<p id=\"count\">" + std::to_string(_rows) + " row(s)</p>\n";
        else if (n == "TABLEROW.DECLARATION" || n == "TABLEROW")
            _page += "</tr>\n";
        else if (_cellDepth != 0 && _open.size() + 1 == _cellDepth) {
            _page += "</td>";
            _cellDepth = 0;
        }
        return true;
    }
    bool processBody(const WXNString& body) override
    {
        if (_cellDepth != 0)
            _page += text(body);
        return true;
    }
    const std::string& page() const { return _page; }

private:
    static bool isArray(const std::string& n) { return n == "VALUE.ARRAY" || n == "VALUE.REFARRAY"; }
    static std::string text(const WXNString& t)
    {
        const WXNString escaped = webform::escape(t);
        return std::string(escaped.data(), escaped.length());
    }

    std::string _page;
    std::vector<std::string> _open;
    size_t _cellDepth = 0;  // the depth of the open cell's element, or 0
    size_t _arrayValues = 0;
    unsigned long _rows = 0;
};

std::string resultPage(const std::string& document)
{
    std::string page = "<!DOCTYPE html>\n<html><head><title>CIM Query Results</title></head><body>\n"
                       "<b>CIM Query Results</b>\n<hr/>\n";
    std::istringstream in(document);
    WXNSAX sax(in);
    ResultPage result;
    sax.setStartElementHandler(result);
    sax.setEndElementHandler(result);
    sax.setBodyHandler(result);
    try {
        sax.parse();
        page += result.page();
    } catch (const WXNXMLError& e) {
        debugsite::log("The query's answer could not be read: " + e.GetErrorMessage(), WexaTraceLog::WEXA_ERROR, "CQL");
        page += "<p id=\"error\">The query's answer could not be shown.</p>\n";
    }
    return page + "<br/>\n<a href=\"/QumoDebug/query\">Perform another query</a>\n<br/>\n"
                  "<a href=\"/QumoDebug\">Back to debug menu</a>\n</body></html>\n";
}

// A body written as it is made: chunked for HTTP/1.1, whole with its
// length otherwise.
void writeStreamed(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, const char* status, const char* type,
                   const std::string& body)
{
    const bool chunked = request.getProtocolEnum() == WXNHTTPOperation::HTTP_VERSION_1_1;
    WXNHTTPResponse response(chunked ? "HTTP/1.1" : request.getProtocol(), status, "OK");
    response.setHeaderField("Cache-Control", "no-cache", false);
    if (type != nullptr)
        response.setContentType(type);
    webform::writeStreamedHead(response, out, chunked);
    const std::string page = webform::titled(body);
    if (request.getMethodEnum() != WXNHTTPRequest::HTTP_HEAD)
        out.write(page.data(), static_cast<std::streamsize>(page.size()));
    out.reset();
}

}  // namespace

void CIMOMDebug::QueryDatabase(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, const WXNString& path,
                               const WXNString& securityToken)
{
    const WXNString names[] = {"Query", "PreviousQuery", "Namespace", WXNString()};
    WXNValSlist<WXNString> fields;
    CIMOMWebPageTools::ParseParameters(path, names, fields, true);
    const WXNString query = fields.at(0);
    const WXNString previous = fields.at(1);
    const WXNString nameSpace = fields.at(2).isNull() ? WXNString(DefaultNameSpace) : fields.at(2);
    if (query.isNull()) {
        debugsite::log("Display query form by Debug web request...");
        const WXNString body = WXNString("<HTML><HEAD><TITLE>Test CIM Query</TITLE></HEAD>Perform query: <HR>"
                                         "<FORM method=post action=/QumoDebug/query>") +
                               webform::antiForgeryField(securityToken) +
                               "Namespace: <INPUT type=\"text\" name=\"Namespace\" size=40 value=\"" +
                               webform::escape(nameSpace) + "\"><P>" +
                               "<TEXTAREA name=\"Query\" cols=80 rows=25>" +
                               webform::escape(previous.isNull() ? WXNString(DefaultStatement) : previous) +
                               "</TEXTAREA><P><INPUT type=submit></FORM><P><BR>" +
                               debugsite::anchor(debugsite::Prefix, "Back to debug menu") + "</HTML>";
        debugsite::sendReport(out, request, body);
        return;
    }
    debugsite::log("Display query results...");
    std::string document = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n";
    document += OpenElements;
    document += runQuery(query, nameSpace, securityToken);
    writeStreamed(out, request, "200", "text/html; charset=utf-8", resultPage(document));
}

namespace {

// A listing page: its title as heading, what it shows or why it shows
// nothing, and the way back.
WXNString listingPage(const char* title, const WXNString& content)
{
    return WXNString("<HTML><HEAD><TITLE>") + title + "</TITLE></HEAD><H2>" + title + "</H2>" + content +
           "<BR><BR>" + debugsite::backLink() + "</HTML>";
}

// Why the legacy indication manager's subscribers (of the kind named) are
// not listed.
WXNString legacySubscribersText(const char* kind)
{
    bool running = false;
    if (!QumoConfigManager::getInstance()->getBool("QUMO", "EnableLegacyIndicationManager", running))
        running = false;
    return WXNString("<P>") +
           (running ? WXNString("The legacy indication manager runs; its ") + kind +
                          " are not shown to the support pages, so none is listed here."
                    : WXNString("The legacy indication manager is off (EnableLegacyIndicationManager in "
                                "QUMO_settings.xml), so it has no ") +
                          kind + ".") +
           " Subscriptions of CIM clients are the instances of CIM_IndicationSubscription in the interop "
           "namespace.</P>";
}

}  // namespace

void CIMOMDebug::GetCIMOMNotificationSubscriptions(WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                                                   const WXNString&)
{
    debugsite::log("Display CIMOM subscriber list.");
    const WXNString body = listingPage("Notification Subscribers", legacySubscribersText("notification subscribers"));
    writeStreamed(out, request, "200", "text/html", std::string(body.data(), body.length()));
}

void CIMOMDebug::GetClientNotificationSubscriptions(WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                                                    const WXNString&)
{
    debugsite::log("Display ClientIndicationManager subscriber list.");
    std::ostringstream table;
    IWexaClientIndicationManager* manager = getClientIndicationManager();
    if (manager != nullptr)
        manager->dump(table);
    std::string listed = table.str();
    // The table's only row is its heading when nothing is subscribed.
    size_t rows = 0;
    for (size_t at = listed.find("<TR>"); at != std::string::npos; at = listed.find("<TR>", at + 1))
        ++rows;
    if (manager == nullptr)
        listed = "<P>The client indication manager is not running: there are no client subscriptions.</P>";
    else if (rows <= 1)
        listed = "<P>No in-process client holds a notification subscription.</P>";
    debugsite::sendReport(out, request, listingPage("Client Notification Subscriptions", WXNString(listed.c_str())));
}

void CIMOMDebug::GetProviderNotificationSubscriptions(WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                                                      const WXNString&)
{
    debugsite::log("Display Provider subscriber list.");
    debugsite::sendReport(out, request,
                          listingPage("Provider Subscribers", legacySubscribersText("provider subscribers")));
}

void CIMOMDebug::GetAllDomainNodes(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, const WXNString&)
{
    debugsite::log("Get all domain nodes by debug web request...");
    // The server answers every domain question as a stand-alone node.
    debugsite::sendReport(out, request,
                          WXNString("<HTML><HEAD><TITLE>Domain Nodes</TITLE></HEAD><H2>Domain Nodes</H2>"
                                    "<P>This server is a stand-alone node: its domain holds no other node.</P>"
                                    "<BR>") +
                              backLink() + "</HTML>");
}

void CIMOMDebug::DisplayMonitoredPerfCountersXML(WXNGenericHTTPOStream& out, WXNHTTPRequest& request)
{
    webform::sendPage(out, request, "200", "OK",
                      "<?xml version=\"1.0\"?>\n<WexaCimomCounterGroups></WexaCimomCounterGroups>",
                      "application/xml");
}

void CIMOMDebug::DisplayMonitoredPerfCounters(WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                                              const WXNString&)
{
    debugsite::sendReport(out, request,
                          listingPage("CIMOM Performance Counters",
                                      "<P>The CIMOM monitors no performance counters: none is configured for "
                                      "it, so there are no values to show.</P>"));
}

}  // namespace qumo
