// SOAPParser12: the SOAP 1.2 grammar, first link of every parse. It owns the
// message being built, supplies the message's own Envelope, Header and Body
// objects for those start tags, checks the top-level structure with its
// table and runs the header-block attribute checks on every element inside
// the Header.
#ifndef SOAPPARSER12_H
#define SOAPPARSER12_H

#include "SOAPMessageFactory.h"
#include "SOAPParser.h"

class SOAPParser12 : public SOAPParser {
public:
    // Events; 13 (none) and state 12 (error) belong to the engine.
    enum Event : unsigned {
        EV_ENVELOPE_BEGIN = 15,
        EV_HEADER_BEGIN = 16,
        EV_BODY_BEGIN = 17,
        EV_BODY_END = 18,
        EV_HEADER_END = 19,
        EV_ENVELOPE_END = 20,
        EV_ELEMENT_BEGIN = 21,
        EV_ELEMENT_END = 23,
    };
    enum State : unsigned {
        ST_START = 2,
        ST_DONE = 3,
        ST_HEADER = 4,
        ST_IN_HEADER_BLOCK = 6,
        ST_AFTER_HEADER_ELEMENT = 7,
        ST_BODY = 8,
        ST_BODY_CLOSED = 9,
        ST_IN_BODY_ENTRY = 10,
        ST_AFTER_BODY_ELEMENT = 11,
    };

    SOAPParser12();
    virtual ~SOAPParser12();

    void parseElement(WXNSmrPtr<SOAPElement>& element, WXNSmrPtr<SOAPMessage>& message) override;
    void parseEndElement(WXNSmrPtr<SOAPElement>& element, WXNSmrPtr<SOAPMessage>& message) override;
    unsigned translateEvent(const WXNSmrPtr<SOAPElement>& element, bool isBeginTag) override;
    WXNSmrPtr<SOAPElement> makeElement(const WXNSmrPtr<SOAPQName>& name) override;
    WXNSmrPtr<SOAPMessage> getSOAPMessage() override { return mptr_soapMessage; }
    WXNSmrPtr<SOAPMessage> getSOAPMessage() const { return mptr_soapMessage; }

    bool isValidEnvelope(const WXNSmrPtr<SOAPQName>& name) const;
    bool isValidHeader(const WXNSmrPtr<SOAPQName>& name) const;
    bool isValidBody(const WXNSmrPtr<SOAPQName>& name) const;
    bool isValidElement(const WXNSmrPtr<SOAPQName>& name) const;
    bool isValidSOAPElement(const WXNSmrPtr<SOAPQName>& name, unsigned& event, bool isBeginTag) const;

private:
    WXNSmrPtr<SOAPMessageFactory> mptr_soapMessageFactory;
    WXNSmrPtr<SOAPMessage> mptr_soapMessage;
};

#endif
