// tavra::visitors::AtomVisitorSupport: what the Atom and the JSON visitor
// share beyond the visitor utilities: the escaping of texts taken from the
// request or from names, the text of an atomic value, the page size of
// expanded relationships, the related instances of one relationship (all
// of them, or one pulled page), and the far end of an association class.
//
// No instances; every operation is static and keeps no state. The related
// instances are read on the caller's thread while the operation handler's
// threads produce them; failures of those operations are stored in the
// operations by the handler and show here as no results.
#ifndef TAVRA_VISITORS_ATOM_VISITOR_SUPPORT_H
#define TAVRA_VISITORS_ATOM_VISITOR_SUPPORT_H

#include <map>
#include <string>
#include <vector>

#include "ISecurityToken.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

class CimOverTavraHttpRequest;
class IWexaClass;
class IWexaObject;
class IWexaOperationHandlerContext;
class IWexaValue;

namespace tavra {
namespace visitors {

class AtomVisitorSupport {
public:
    typedef WXNSmrPtr<qumo::security::ISecurityToken> TokenPtr;

    // The related instances of one relationship.
    struct Related {
        std::vector<WXNSmrPtr<IWexaObject> > objects;
        bool hadResult = false;  // the operation gave a first result
        std::string context;     // the enumeration context of a pulled page
    };

    // What the links of an entry need of its class, looked up once per
    // class and document: the class's capabilities (the repository) and the
    // associated classes (a class-level AssociatorNames).
    class LinkCache {
    public:
        struct Capabilities {
            bool editable = false;  // create, update or delete allowed
            std::vector<std::string> operations;
        };
        const Capabilities& capabilities(const std::string& nameSpace, const std::string& className);
        const std::vector<std::string>& associationClasses(IWexaObject& object,
                                                           IWexaOperationHandlerContext* context,
                                                           const TokenPtr& token);

    private:
        std::map<std::string, Capabilities> capabilityCache;
        // The last class asked for: the entries of a feed ask for one
        // class over and over.
        const Capabilities* lastCapabilities = nullptr;
        std::string lastNamespace;
        std::string lastClass;
        std::map<std::string, std::vector<std::string> > associationCache;
    };

    static std::string text(const WXNString& s);

    // Unescaped hrefs: the document (uriWithoutQuery when it is absolute,
    // else the server's address and the raw request URI without query), an
    // instance, a class. address is VisitorUtils::getIpString of the
    // client's connection.
    static std::string documentHref(const std::string& uriWithoutQuery, const std::string& address,
                                    const CimOverTavraHttpRequest& request);
    static std::string objectHref(IWexaObject& object, const std::string& address,
                                  const CimOverTavraHttpRequest& request);
    // The same in href (replaced), from the request's base URI as text.
    static void objectHref(IWexaObject& object, const std::string& address, const std::string& baseUri,
                           std::string& href);
    static std::string classHref(IWexaClass& cls, const std::string& address,
                                 const CimOverTavraHttpRequest& request);

    // Character data and attribute values: the five markup characters as
    // entities, tab, line feed and carriage return as character
    // references; other control characters are dropped, and bytes that are
    // not UTF-8 become U+FFFD, so the document stays well formed.
    static std::string xmlEscape(const std::string& s);
    // The same as s itself when it has nothing to escape, else made in
    // buffer: the hrefs of a feed's entries mostly have nothing.
    static const std::string& xmlEscaped(const std::string& s, std::string& buffer);
    // A JSON string's inside: '"' and '\' escaped, the control characters
    // as \b \t \n \f \r or \u00XX; bytes that are not UTF-8 become U+FFFD.
    static std::string jsonEscape(const std::string& s);

    // toString of the value; a CIM datetime in XML Schema form.
    static std::string atomicText(const IWexaValue& value);
    // Whether xsDatetime converts the CIM text of length bytes itself, which
    // cannot fail.
    static bool isPlainTimestamp(const char* cim, size_t length);
    // The XML Schema form of the text of a CIM datetime value, in xs.
    static void xsDatetime(const std::string& cim, std::string& xs);

    // The setting "TavraExpandedFeedPagination" of "QUMO"; 0 (unpaged) when
    // it is missing or below 1.
    static int expandedPageSize();

    // Every instance of class resultClass associated with the object.
    static Related associators(IWexaObject& object, const std::string& resultClass,
                               IWexaOperationHandlerContext& context, const TokenPtr& token);
    // The first page (at most pageSize instances) of a pulled enumeration of
    // those instances. The enumeration is opened without a time-out of its
    // own and pulled with the caller's token.
    static Related associatorsPage(IWexaObject& object, const std::string& resultClass,
                                   IWexaOperationHandlerContext& context, const TokenPtr& token,
                                   int pageSize);

    // The first reference property of the association class whose class is
    // neither cls nor one of its ancestors: its class and its name (the
    // role). False when there is none.
    static bool farEnd(IWexaClass& cls, IWexaClass& association, std::string& refClass,
                       std::string& role);

private:
    AtomVisitorSupport() = delete;
};

}  // namespace visitors
}  // namespace tavra

#endif
