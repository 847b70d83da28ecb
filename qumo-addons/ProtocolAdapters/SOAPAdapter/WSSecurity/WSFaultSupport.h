// Helpers the WS-Security and WS-Trust code shares: a message context
// re-typed to an adapter's own context type, and the fault a header or
// request check raises, in the SOAP version and the namespace prefix the
// request itself used.
#ifndef QUMO_WS_FAULT_SUPPORT_H
#define QUMO_WS_FAULT_SUPPORT_H

#include "MessageContextBase.h"
#include "SOAPBody.h"
#include "SOAPDefinitions.h"
#include "SOAPEnvelope.h"
#include "SOAPException.h"
#include "SOAPFault.h"
#include "SOAPMessage.h"
#include "SOAPQName.h"
#include "SOAPTypes.h"

namespace qumo {
namespace ws {

// The same object as a Target, sharing the count; null for a null pointer
// or another type.
template <class Target>
WXNSmrPtr<Target> convertContext(const WXNSmrPtr<MessageContextBase>& context)
{
    if (context.IsNull() || dynamic_cast<Target*>(context.Get()) == nullptr)
        return WXNSmrPtr<Target>();
    return makeDynCast<Target>(context);
}

// Throws a Sender fault with reason, subcode (in the request's prefix, else
// defaultPrefix bound to defaultUri) and detail, made by the request's
// message factory. A SOAP 1.1 fault gets faultcode and faultstring instead,
// which its form requires. Info may be null.
template <class Info>
[[noreturn]] void sendSoapFault(const WXNSmrPtr<SOAPMessage>& request, const WXNSmrPtr<Info>& info,
                                const SOAPString& reason, const SOAPString& subcode,
                                const SOAPString& defaultPrefix, const SOAPString& defaultUri,
                                const SOAPStringPtr& detail)
{
    SOAPString prefix = defaultPrefix;
    SOAPString uri = defaultUri;
    if (!info.IsNull()) {
        const SOAPStringPtr p = info->getRequestPrefix();
        const SOAPStringPtr u = info->getRequestUri();
        if (!p.IsNull())
            prefix = *p;
        if (!u.IsNull())
            uri = *u;
    }
    WXNSmrPtr<SOAPMessageFactoryBase> factory;
    if (!request.IsNull())
        factory = request->getSOAPMessageFactory();
    SOAPException exception = factory.IsNull()
                                  ? SOAPException(reason, 1, SOAPDefinitions::SOAP_1_2_PROTOCOL)
                                  : SOAPException(factory);
    WXNSmrPtr<SOAPMessage> fault = exception.createFaultMessage();
    if (fault.IsNull())
        throw exception;
    fault->getEnvelope()->addNamespaceDeclaration(prefix, uri);
    WXNSmrPtr<SOAPFault> body = fault->getEnvelope()->getBody()->getFault();
    body->addSenderFault();
    body->appendFaultReasonText(reason, SOAPDefinitions::SOAP_LOCALE_US);
    if (!detail.IsNull())
        body->setDetailEntryText(*detail);
    body->appendFaultSubcode(WXNSmrPtr<SOAPQName>(new SOAPQName(subcode, makeNEW(prefix), SOAPStringPtr())));
    if (fault->getMessageVersion() == SOAPDefinitions::SOAP_1_1_PROTOCOL)
        body->setFault11(prefix.empty() ? subcode : prefix + ":" + subcode, reason);
    throw SOAPException(exception);
}

}  // namespace ws
}  // namespace qumo

#endif
