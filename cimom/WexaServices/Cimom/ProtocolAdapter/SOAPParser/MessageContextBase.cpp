#include "MessageContextBase.h"

MessageContextBase::MessageContextBase() : m_message(nullptr) {}

MessageContextBase::MessageContextBase(const char* contextId) : m_message(nullptr), ctxId(contextId ? contextId : "")
{
}

MessageContextBase::~MessageContextBase() {}

const SOAPMessage& MessageContextBase::getSOAPMessage() const
{
    if (!m_message)
        WXNSmrPtrImpl::raiseNullPointer("getSOAPMessage()");
    return *m_message;
}

void MessageContextBase::addParser(const SOAPString& name, SOAPParser* parser)
{
    parserRegistryMap[name] = parser;
}

SOAPParser* MessageContextBase::getParser(const SOAPString& name) const
{
    std::map<SOAPString, SOAPParser*>::const_iterator it = parserRegistryMap.find(name);
    return it == parserRegistryMap.end() ? nullptr : it->second;
}
