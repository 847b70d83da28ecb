// WSManUtil: the static operations shared by the WS-Management header
// parsers and operations: the reply envelope of a request and its printing
// under the client's MaxEnvelopeSize, the message context, namespace
// prefixes, text conversions, and the SOAP faults (general builder, CIM
// status mapping, internal server error, addressing headers of a fault).
// Never instantiated; keeps no state. Faults are built in the SOAP version
// of the message passed.
#ifndef WSMAN_UTIL_H
#define WSMAN_UTIL_H

#include <ostream>
#include <utility>

#include "SOAPException.h"
#include "SOAPMessage.h"
#include "SOAPQName.h"
#include "SOAPTypes.h"
#include "WSManFaultCode.h"
#include "WXNString.h"

class MessageContext;

class WSManUtil {
public:
    // The WS-Addressing address written into every endpoint reference.
    static const WXNString DEFAULT_ADDR;

    // ---- reply envelopes and output ----
    static WXNSmrPtr<SOAPMessage> makeResponseFromRequest(const WXNSmrPtr<SOAPMessage>& request);
    // Prints the whole envelope into memory first: an oversize reply leaves
    // the stream untouched and becomes the MaxEnvelopeSize fault.
    static void streamXml(const WXNSmrPtr<SOAPMessage>& message, std::ostream& out);
    // Null when the message is null or its context is not a MessageContext.
    static WXNSmrPtr<MessageContext> getMessageContext(const WXNSmrPtr<SOAPMessage>& message);
    // (prefix, namespace) of the WS-Management headers the client used.
    static std::pair<SOAPStringPtr, SOAPStringPtr> getWSManPrefixUri(const WXNSmrPtr<MessageContext>& context);

    // Four letters (a-z without t, u, v) then four digits, from the
    // platform's random source.
    static SOAPString generateRandonPrefix();
    // The same, never a prefix already bound on the message's Envelope.
    static SOAPString generateRandonPrefix(const WXNSmrPtr<SOAPMessage>& message);

    static SOAPString WXNStringToSoapString(const WXNString& text);
    static SOAPStringPtr WXNStringToSoapStringPtr(const WXNString& text);
    // Both escape the text for XML; an empty pointer gives the empty string.
    static WXNString soapStringToWXNString(const SOAPString& text);
    static WXNString soapStringPtrToWXNString(const SOAPStringPtr& text);

    // ---- faults ----
    static WSManFaultCode cimStatusToWSManFault(int cimErrorCode);
    // A Sender fault when sender is 3, else Receiver; the subcode (when not
    // empty) and a wsman:FaultDetail holding detailURI. Returned, not thrown.
    static SOAPException createException(const WXNSmrPtr<SOAPMessage>& message, const SOAPString& faultSubcode,
                                         int sender, const SOAPString& reason, const SOAPString& locale,
                                         const SOAPString& detailURI, const SOAPString& subCodePrefix,
                                         const SOAPString& subCodeUri);
    [[noreturn]] static void streamFault(const WXNSmrPtr<SOAPMessage>& message, int cimError, const WXNString& detail,
                                         int senderOrReciever);
    // The SOAP version is that of the request a reply context answers.
    [[noreturn]] static void generateInternalServerError(const WXNSmrPtr<MessageContext>& msgContext);
    static void addWSManHeadersToSoapFault(const WXNSmrPtr<SOAPMessage>& requestMessage,
                                           const WXNSmrPtr<SOAPMessage>& faultMessage, const SOAPString& actionURI,
                                           const WXNSmrPtr<SOAPQName>& faultSubCode,
                                           const WXNSmrPtr<SOAPQName>& detailEntry);
    // A Sender fault without subcode or detail whose reason is text, in the
    // message's SOAP version.
    static SOAPException createSenderException(const WXNSmrPtr<SOAPMessage>& message, const SOAPString& text);

private:
    WSManUtil() = delete;
};

#endif
