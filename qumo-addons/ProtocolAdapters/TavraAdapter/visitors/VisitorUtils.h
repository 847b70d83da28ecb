// tavra::visitors::VisitorUtils: what the Atom, JSON and service document
// visitors share: entry identifiers and time stamps, the server's base
// address as the client reached it, the REST key list of an instance
// ("name::value" items joined by ","), the qualified element names of
// instances and classes, the classes related to a class, property-list
// filtering, and the hand-over of a finished document to the HTTP response.
// No instances; every operation is static and keeps no state.
//
// VisitorUtils::ClassCapabilities tells from a class's own qualifiers
// whether clients may create, update or delete its instances, and lists its
// methods.
//
// Thread-safety: all operations run on the calling request's thread; the
// related-class look-ups block while the operation handler produces.
#ifndef TAVRA_VISITORS_VISITOR_UTILS_H
#define TAVRA_VISITORS_VISITOR_UTILS_H

#include <optional>
#include <string>
#include <vector>

#include "DocumentStream.h"
#include "ISecurityToken.h"
#include "IWexaClass.h"
#include "IWexaInstanceName.h"
#include "IWexaObject.h"
#include "IWexaProperty.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

class IWexaOperationHandlerContext;
class WXNGenericHTTPOStream;
class WXNHTTPResponse;
class WXNSocket;

namespace qumo {
namespace pa {
namespace common {
class HTTPAdapterInputData;
}
}  // namespace pa
}  // namespace qumo

namespace tavra {
namespace xml {
class QName;
}

namespace visitors {

class VisitorUtils {
public:
    typedef WXNSmrPtr<qumo::security::ISecurityToken> TokenPtr;
    typedef WXNSmrPtr<WXNValSlist<WXNString> > PropertyListPtr;
    typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaClass> > > ClassListPtr;

    // Prefix of an instance's element name.
    static const char* const INSTANCE_PREFIX;
    // Prefix of a class's element name.
    static const char* const VSC_PREFIX;
    // The segment between a namespace and a class name in REST URIs.
    static const char* const INSTANCES_PATH;

    // "urn:" and a new random "uuid:..." identifier.
    static std::string generateId();
    // The current UTC time as "%Y-%m-%dT%H:%M:%SZ"; empty if it cannot be
    // converted.
    static std::string now();
    // The same text, valid on this thread until the next call.
    static const std::string& nowText();
    // "http://" or "https://", the server's address of the client's
    // connection ("[...]" for IPv6), ":" and the port; empty for a null
    // socket.
    static std::string getIpString(WXNSocket* socket);
    // The namespace of the object's instance name; empty when it has none.
    static std::string getLocalNamespace(const IWexaObject& object);

    // The key list; a reference key nests the referenced instance's path and
    // key list in parentheses. A reference without an instance name raises
    // WXNSmrPtr's null-pointer error.
    static std::string makeObjectKeyListTavraStyle(const WXNSmrPtr<IWexaInstanceName>& instanceName);
    static std::string makeObjectKeyListTavraStyle(const IWexaObject& object);
    // baseUri + "/instances/" + class + "/" (+ the key list when genKeys).
    static std::string getObjectUriTavraStyle(const IWexaObject& object, const std::string& baseUri,
                                              bool genKeys);
    // The same appended to out.
    static void appendObjectUriTavraStyle(std::string& out, const IWexaObject& object, const std::string& baseUri,
                                          bool genKeys);

    // Each sets out to a new name on the schema URI: "vsc" for a class, "i"
    // for an instance, the given prefix for an instance name.
    static void formatClassQName(const IWexaClass& cls, WXNSmrPtr<tavra::xml::QName>& out);
    static void formatObjectQName(const IWexaObject& object, WXNSmrPtr<tavra::xml::QName>& out);
    static void formatInstanceNameQName(const WXNSmrPtr<IWexaInstanceName>& instanceName,
                                        const std::string& prefix, WXNSmrPtr<tavra::xml::QName>& out);

    // The classes a class-level References request for the class yields;
    // empty without a context. Errors of the operation are not caught.
    static ClassListPtr getReferenceClasses(const IWexaClass& cls, IWexaOperationHandlerContext* context,
                                            const TokenPtr& token);
    // The class names a class-level AssociatorNames request yields, in the
    // order they arrive; empty without a context.
    static std::vector<std::string> getAssociationClasses(const WXNString& nameSpace,
                                                          const WXNString& className,
                                                          IWexaOperationHandlerContext* context,
                                                          const TokenPtr& token);
    static std::vector<std::string> getAssociationClasses(const IWexaObject& object,
                                                          IWexaOperationHandlerContext* context,
                                                          const TokenPtr& token);

    // " " -> "%20" and "&" -> "%26"; nothing else changes.
    static void encodevalue(std::string& value);
    // True for a null or empty list, or one that holds the property's name
    // exactly (case-sensitive).
    static bool canStreamProperty(const WXNSmrPtr<IWexaProperty>& property,
                                  const PropertyListPtr& propertyList);
    // Sends the document as the HTTP response: content type and length,
    // status line and headers, then the body. With headSent, the head and
    // the blocks the document released went out already (sendHead,
    // sendBody): only the rest of the body follows.
    static void flushContents(const writer::DocumentStream& document, const std::string& contentType,
                              const qumo::pa::common::HTTPAdapterInputData& input, bool headSent = false);
    // The status line and headers of an answer of the content type, with
    // its length when given (a chunked answer has none).
    static void sendHead(const std::string& contentType, const qumo::pa::common::HTTPAdapterInputData& input,
                         std::optional<size_t> length = std::nullopt);
    // count runs of body bytes, from where they are where the stream can.
    static void sendBody(const struct iovec* runs, size_t count, WXNGenericHTTPOStream& out);
    // Sends the HTTP response's status line and headers as an answer
    // without a body, framed once: "Content-Length: 0", or without
    // withLength no length at all (a 304 never has a body, and a length
    // there would have to be that of the instance's document).
    static void sendBodiless(WXNHTTPResponse& response, WXNGenericHTTPOStream& out, bool withLength = true);

    class ClassCapabilities {
    public:
        // Takes the class from the provider manager's repository; raises
        // TavraException without a manager or repository, and the
        // repository's own error for an unknown namespace or class.
        ClassCapabilities(const WXNString& nameSpace, const WXNString& className);
        ~ClassCapabilities();

        // Only qualifiers on the class (or property) itself count, names
        // compared without regard to case, values not read.
        bool canCreate() const;
        bool canDelete() const;
        bool canUpdate() const;
        // All method names, inherited included, in definition order.
        std::vector<WXNString> getOperations() const;

    private:
        WXNSmrPtr<IWexaClass> cls;
    };

private:
    VisitorUtils() = delete;
    ~VisitorUtils() = delete;
};

}  // namespace visitors
}  // namespace tavra

#endif
