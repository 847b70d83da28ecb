// tavra::visitors::VisitorConfig: the settings of one REST rendering: where
// the document goes, the request it answers, who asked, which properties to
// show, whether relationship links are wanted, and the text buffer the
// visitor writes the document into.
//
// Ownership: the token, the property list and the buffer are
// shared through counted pointers; the output stream, the request, the
// socket and the operation handler context are borrowed and must outlive the
// configuration. A visitor keeps a reference to its configuration and to the
// buffer, so the configuration outlives every visitor made from it.
// Thread-safety: belongs to the request's worker thread.
#ifndef TAVRA_VISITORS_VISITOR_CONFIG_H
#define TAVRA_VISITORS_VISITOR_CONFIG_H

#include <ostream>
#include <string>

#include "DocumentStream.h"
#include "ISecurityToken.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

class CimOverTavraHttpRequest;
class IWexaOperationHandlerContext;
class WXNSocket;

namespace tavra {
namespace visitors {

class VisitorConfig {
public:
    typedef WXNSmrPtr<qumo::security::ISecurityToken> TokenPtr;
    typedef WXNSmrPtr<WXNValSlist<WXNString> > PropertyListPtr;
    typedef WXNSmrPtr<writer::DocumentStream> StringStreamPtr;

    // The configuration of a response; the URI without query comes from the
    // parsed request.
    VisitorConfig(std::ostream& out, const CimOverTavraHttpRequest& request);
    // The configuration of a nested rendering: request, socket, token,
    // property list, enumeration context, handler context and
    // append-output come from the parent; buffer, URI without query, page
    // size and service-document flag start afresh.
    VisitorConfig(std::ostream& out, VisitorConfig& parent);
    ~VisitorConfig();

    std::ostream& getOut() const { return out; }
    const CimOverTavraHttpRequest& getTavraCimRequest() const { return tavraCimRequest; }

    WXNSocket* getWXNSocket() const { return wxnSocket; }
    void setWXNSocket(WXNSocket* socket) { wxnSocket = socket; }

    TokenPtr getTok() const { return tok; }
    void setTok(const TokenPtr& token) { tok = token; }

    PropertyListPtr getPropertyList() const { return propertyList; }
    // Read without a counted copy: the shared list is read on several
    // threads at once.
    const PropertyListPtr& propertyListRef() const { return propertyList; }
    void setPropertyList(const PropertyListPtr& list) { propertyList = list; }

    std::string getEnumerationContext() const { return enumerationContext; }
    void setEnumerationContext(const std::string& context) { enumerationContext = context; }

    IWexaOperationHandlerContext* getOpHandlerContext() const { return opHandlerContext; }
    void setOpHandlerContext(IWexaOperationHandlerContext* context) { opHandlerContext = context; }

    StringStreamPtr getStringStream() const { return ss; }
    // The configuration then shares the caller's buffer.
    void setStringStream(const StringStreamPtr& stream) { ss = stream; }

    bool getAppendOutput() const { return appendOutput; }
    void setAppendOutput(bool append) { appendOutput = append; }

    std::string getUriWithoutQuery() const { return uriWithoutQuery; }
    void setUriWithoutQuery(const std::string& uri) { uriWithoutQuery = uri; }

    bool getIsServiceDocument() const { return isServiceDocument; }
    void setIsServiceDocument(bool serviceDocument) { isServiceDocument = serviceDocument; }

    int getPerPage() const { return perPage; }
    void setPerPage(int n) { perPage = n; }

    bool getGenerateRelationshipLinks() const { return generateRelationshipLinks; }

private:
    VisitorConfig(const VisitorConfig&) = delete;
    VisitorConfig& operator=(const VisitorConfig&) = delete;

    void init();

    std::ostream& out;
    const CimOverTavraHttpRequest& tavraCimRequest;
    WXNSocket* wxnSocket;
    TokenPtr tok;
    PropertyListPtr propertyList;
    std::string enumerationContext;
    IWexaOperationHandlerContext* opHandlerContext;
    StringStreamPtr ss;
    bool appendOutput;
    std::string uriWithoutQuery;
    bool isServiceDocument;
    int perPage;
    bool generateRelationshipLinks;
};

}  // namespace visitors
}  // namespace tavra

#endif
