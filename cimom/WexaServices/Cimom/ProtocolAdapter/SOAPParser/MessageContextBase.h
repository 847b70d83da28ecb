// MessageContextBase: the base of the adapters' per-request message
// contexts. It points at the message being parsed (set by the SAX driver
// once the document element is accepted) and records, by name, the parsers
// that took part. It keeps plain pointers: it must not be used after the
// message and the parsers are released. One request thread uses it.
#ifndef MESSAGECONTEXTBASE_H
#define MESSAGECONTEXTBASE_H

#include <map>

#include "SOAPTypes.h"

class SOAPMessage;
class SOAPParser;

class MessageContextBase {
public:
    MessageContextBase();
    explicit MessageContextBase(const char* contextId);
    virtual ~MessageContextBase();

    void setSOAPMessage(const SOAPMessage* message) { m_message = message; }
    // Raises the null-pointer error before setSOAPMessage.
    const SOAPMessage& getSOAPMessage() const;
    SOAPString getContextId() const { return ctxId; }

    // A later parser under the same name replaces the earlier one.
    void addParser(const SOAPString& name, SOAPParser* parser);
    // Null when none was recorded under name.
    SOAPParser* getParser(const SOAPString& name) const;

private:
    MessageContextBase(const MessageContextBase&) = delete;
    MessageContextBase& operator=(const MessageContextBase&) = delete;

    const SOAPMessage* m_message;
    std::map<SOAPString, SOAPParser*> parserRegistryMap;
    SOAPString ctxId;
};

#endif
