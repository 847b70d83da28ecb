#include "SOAPQName.h"

namespace {

const SOAPString& emptyString()
{
    static const SOAPString empty;
    return empty;
}

}  // namespace

SOAPQName::SOAPQName(const SOAPStringPtr& localName, const SOAPStringPtr& prefix, const SOAPStringPtr& uri)
    : mptr_localName(localName), mptr_prefix(prefix), mptr_uri(uri)
{
}

SOAPQName::SOAPQName(const SOAPString& localName, const SOAPStringPtr& prefix, const SOAPStringPtr& uri)
    : mptr_localName(new SOAPString(localName)), mptr_prefix(prefix), mptr_uri(uri)
{
}

SOAPQName::SOAPQName(const SOAPString& localName, const SOAPString& prefix, const SOAPString& uri)
    : mptr_localName(new SOAPString(localName)), mptr_prefix(new SOAPString(prefix)), mptr_uri(new SOAPString(uri))
{
}

SOAPQName::SOAPQName(const char* localName, const char* prefix, const char* uri)
    : mptr_localName(new SOAPString(localName)), mptr_prefix(new SOAPString(prefix)), mptr_uri(new SOAPString(uri))
{
}

SOAPQName::SOAPQName(const char* localName, const char* prefix)
    : mptr_localName(new SOAPString(localName)), mptr_prefix(new SOAPString(prefix)), mptr_uri(new SOAPString())
{
}

SOAPQName::SOAPQName(const char* localName)
    : mptr_localName(new SOAPString(localName)), mptr_prefix(sharedNull<SOAPString>()), mptr_uri(sharedNull<SOAPString>())
{
}

namespace {

size_t colonOf(const SOAPStringPtr& prefixedName)
{
    return prefixedName->find(':');
}

SOAPStringPtr prefixPart(const SOAPStringPtr& prefixedName, size_t colon)
{
    if (colon == SOAPString::npos)
        return sharedNull<SOAPString>();
    return SOAPStringPtr(new SOAPString(*prefixedName, 0, colon));
}

SOAPStringPtr localPart(const SOAPStringPtr& prefixedName, size_t colon)
{
    if (colon == SOAPString::npos)
        return prefixedName;
    return SOAPStringPtr(new SOAPString(*prefixedName, colon + 1));
}

}  // namespace

SOAPQName::SOAPQName(const SOAPStringPtr& prefixedName, const SOAPStringPtr& uri)
    : mptr_localName(localPart(prefixedName, colonOf(prefixedName))),
      mptr_prefix(prefixPart(prefixedName, colonOf(prefixedName))),
      mptr_uri(uri)
{
}

SOAPQName::~SOAPQName() {}

void SOAPQName::setLocalName(const SOAPString& localName)
{
    mptr_localName = new SOAPString(localName);
}

void SOAPQName::setPrefix(const SOAPString& prefix)
{
    mptr_prefix = new SOAPString(prefix);
}

void SOAPQName::setUri(const SOAPString& uri)
{
    mptr_uri = new SOAPString(uri);
}

SOAPStringPtr SOAPQName::getQualifiedName() const
{
    const SOAPString& local = *mptr_localName;
    if (!hasPrefix())
        return SOAPStringPtr(new SOAPString(local));
    SOAPString* text = new SOAPString(*mptr_prefix);
    text->push_back(':');
    text->append(local);
    return SOAPStringPtr(text);
}

bool SOAPQName::hasPrefix() const
{
    const SOAPString* prefix = mptr_prefix.Get();
    return prefix && !prefix->empty();
}

const SOAPString& SOAPQName::localNameRef() const
{
    const SOAPString* local = mptr_localName.Get();
    return local ? *local : emptyString();
}
