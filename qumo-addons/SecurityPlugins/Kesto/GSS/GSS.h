// qumo::security::gss: the GSS ("Negotiate") sign-in's classes: the
// mechanism, the client's token as a credential, the context of one
// exchange and the token of a signed-in GSS caller (user and groups).
//
// This plug-in carries no mechanism: GSS::getInstance gives null, so no GSS
// sign-in succeeds. A context belongs to one client and one request at a
// time; getInstance is safe from any thread.
#ifndef QUMO_KESTO_GSS_H
#define QUMO_KESTO_GSS_H

#include <set>

#include "IContext.h"
#include "ICredential.h"
#include "ISecurityToken.h"
#include "WXNBasicBuffer.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

namespace qumo {
namespace security {
namespace gss {

class GSSCredential;
class GSSContext;
class GSSSecurityToken;
class GSS;

typedef WXNSmrPtr<GSSCredential> CredentialRef;
typedef WXNSmrPtr<GSSContext> SecurityContextRef;
typedef WXNSmrPtr<GSSSecurityToken> SecurityTokenRef;
typedef WXNSmrPtr<GSS> GSSRef;

class GSS {
public:
    virtual ~GSS() {}
    // The first exchange: a new context of the client's token.
    virtual SecurityContextRef acceptSecurityContext(const CredentialRef& credential) = 0;
    // A later exchange: the client's next token is the context's credential.
    virtual SecurityContextRef acceptSecurityContext(SecurityContextRef& context) = 0;
    // The process-wide mechanism; null when there is none.
    static GSSRef getInstance();
};

// Makes the mechanism; none in this plug-in.
GSSRef makeInstance();

class GSSCredential : public ICredential {
public:
    explicit GSSCredential(const WXNBuffer& buffer);
    ~GSSCredential() override;
    CredentialType_t getType() const override { return GSS; }
    // Base64 text; text that is not Base64 leaves an empty buffer.
    void setValue(WXNString const& value) override;
    WXNString getName() const override { return "GSSToken"; }
    WXNString getValue() const override;
    WXNString getPromptText() const override { return WXNString(""); }
    const WXNBuffer& getBuffer() const { return value; }
    void setBuffer(const WXNBuffer& buffer) { value = buffer; }

private:
    WXNBuffer value;
};

class GSSContext : public IContext {
public:
    GSSContext();
    ~GSSContext() override;
    AuthenticationStatus getAuthenticationStatus() const override { return status; }
    WXNSmrPtr<ISecurityToken> getToken() const override;
    // The one entry "GCC credential": the reply token of this exchange.
    CredentialsVector getCredentials() const override;
    // The client's next token: the value of the map's first credential.
    void update(CredentialsVector const& credMap) override;

    CredentialRef getCredential() const { return cred; }
    bool hasCredential() const { return !cred.IsNull(); }
    void setToken(const SecurityTokenRef& securityToken) { token = securityToken; }
    void setAuthenticationStatus(AuthenticationStatus s) { status = s; }
    void setCredential(const CredentialRef& credential) { cred = credential; }
    bool operator<(const GSSContext& other) const { return this < &other; }

private:
    SecurityTokenRef token;
    AuthenticationStatus status;
    CredentialRef cred;
};

class GSSSecurityToken : public ISecurityToken {
public:
    explicit GSSSecurityToken(const WXNString& name);
    GSSSecurityToken(const WXNString& name, const std::set<WXNString>& groupNames);
    ~GSSSecurityToken() override;
    // Only "username" is known.
    bool getAttributeByName(WXNString const& attribute, WXNString& value) override;
    // "User: <name>, Groups:[<group>,...]"
    WXNString toString() const override;
    const WXNString& getUserName() const { return username; }
    const std::set<WXNString>& getUserGroups() const { return groups; }

private:
    WXNString username;
    std::set<WXNString> groups;
};

}  // namespace gss
}  // namespace security
}  // namespace qumo

#endif
