// SOAPQName: the qualified name of a SOAP element or attribute (local name,
// prefix, namespace URI). Forms taking SOAPStringPtr share the given
// strings; forms taking SOAPString or C strings store copies. Getters return
// the shared handles. Not locked: one thread builds and reads a name.
#ifndef SOAPQNAME_H
#define SOAPQNAME_H

#include "SOAPTypes.h"

class SOAPQName {
public:
    SOAPQName(const SOAPStringPtr& localName, const SOAPStringPtr& prefix, const SOAPStringPtr& uri);
    SOAPQName(const SOAPString& localName, const SOAPStringPtr& prefix, const SOAPStringPtr& uri);
    SOAPQName(const SOAPString& localName, const SOAPString& prefix, const SOAPString& uri);
    SOAPQName(const char* localName, const char* prefix, const char* uri);
    // The URI is a new empty string.
    SOAPQName(const char* localName, const char* prefix);
    // Prefix and URI null.
    explicit SOAPQName(const char* localName);
    // Splits prefixedName at its first ':'; without one, the local name is
    // prefixedName itself (shared) and the prefix stays null.
    SOAPQName(const SOAPStringPtr& prefixedName, const SOAPStringPtr& uri);
    ~SOAPQName();

    SOAPStringPtr getLocalName() const { return mptr_localName; }
    SOAPStringPtr getPrefix() const { return mptr_prefix; }
    SOAPStringPtr getUri() const { return mptr_uri; }

    void setLocalName(const SOAPStringPtr& localName) { mptr_localName = localName; }
    void setLocalName(const SOAPString& localName);
    void setPrefix(const SOAPStringPtr& prefix) { mptr_prefix = prefix; }
    void setPrefix(const SOAPString& prefix);
    void setUri(const SOAPStringPtr& uri) { mptr_uri = uri; }
    void setUri(const SOAPString& uri);

    // A new string: prefix ":" local name, or the local name alone when the
    // prefix is null or empty.
    SOAPStringPtr getQualifiedName() const;

    // Read-only views for the printer and the matchers; null reads as empty.
    bool hasPrefix() const;
    const SOAPString& localNameRef() const;

private:
    SOAPStringPtr mptr_localName;
    SOAPStringPtr mptr_prefix;
    SOAPStringPtr mptr_uri;
};

#endif
