// SOAPEnvelope: the Envelope element with its header and body. getHeader and
// getBody give the fields; printing writes the child list, where the
// factories link the two. setHeader keeps both in step, setBody only the
// field.
#ifndef SOAPENVELOPE_H
#define SOAPENVELOPE_H

#include "SOAPBody.h"
#include "SOAPElement.h"
#include "SOAPHeader.h"

class SOAPEnvelope : public SOAPElement {
public:
    SOAPEnvelope();
    explicit SOAPEnvelope(const WXNSmrPtr<SOAPQName>& qname);
    // Takes the element's name only.
    explicit SOAPEnvelope(const WXNSmrPtr<SOAPElement>& element);
    virtual ~SOAPEnvelope();

    WXNSmrPtr<SOAPHeader> getHeader() const { return mptr_header; }
    WXNSmrPtr<SOAPBody> getBody() const { return mptr_body; }
    // Also replaces, in place, the first child named Header, if any.
    void setHeader(const WXNSmrPtr<SOAPHeader>& header);
    void setBody(const WXNSmrPtr<SOAPBody>& body) { mptr_body = body; }

private:
    WXNSmrPtr<SOAPHeader> mptr_header;
    WXNSmrPtr<SOAPBody> mptr_body;
};

#endif
