// SOAPParserBase: one link of the chain of parsers that the SAX driver hands
// every element to, at its start and its end tag. A parser takes the
// elements it recognises and passes the others on to its next parser. One
// parse on one thread.
#ifndef SOAPPARSERBASE_H
#define SOAPPARSERBASE_H

#include "MessageContextBase.h"
#include "SOAPElement.h"
#include "SOAPMessage.h"

class SOAPParserBase {
public:
    SOAPParserBase();
    virtual ~SOAPParserBase();

    virtual void parseElement(WXNSmrPtr<SOAPElement>& element, WXNSmrPtr<SOAPMessage>& message) = 0;
    virtual void parseEndElement(WXNSmrPtr<SOAPElement>& element, WXNSmrPtr<SOAPMessage>& message) = 0;
    virtual unsigned translateEvent(const WXNSmrPtr<SOAPElement>& element, bool isBeginTag) = 0;

    WXNSmrPtr<SOAPParserBase> setNext(const WXNSmrPtr<SOAPParserBase>& next);
    WXNSmrPtr<SOAPParserBase> getNext() const { return mptr_next; }
    void setParserName(const SOAPString& name) { m_parserName = name; }
    SOAPString getParserName() const { return m_parserName; }
    void setContext(const WXNSmrPtr<MessageContextBase>& context) { m_context = context; }
    WXNSmrPtr<MessageContextBase> getContext() const { return m_context; }

private:
    SOAPParserBase(const SOAPParserBase&) = delete;
    SOAPParserBase& operator=(const SOAPParserBase&) = delete;

    WXNSmrPtr<SOAPParserBase> mptr_next;
    SOAPString m_parserName;
    WXNSmrPtr<MessageContextBase> m_context;
};

#endif
