#include "GSS.h"

#include "WXNCriticalSection.h"
#include "WXNCriticalSectionGuard.h"

namespace qumo {
namespace security {
namespace gss {

GSSRef makeInstance()
{
    return GSSRef();
}

GSSRef GSS::getInstance()
{
    static GSSRef* mechanism = new GSSRef();
    static WXNCriticalSection* lock = new WXNCriticalSection();
    WXNCriticalSectionGuard guard(*lock);
    if (mechanism->IsNull())
        *mechanism = makeInstance();
    return *mechanism;
}

GSSCredential::GSSCredential(const WXNBuffer& buffer) : value(buffer) {}

GSSCredential::~GSSCredential() {}

void GSSCredential::setValue(WXNString const& text)
{
    try {
        value = WXNBuffer::decodeBase64(text);
    } catch (...) {
        value = WXNBuffer();
    }
}

WXNString GSSCredential::getValue() const
{
    return value.encodeBase64();
}

GSSContext::GSSContext() : status(AUTH_FAILED) {}

GSSContext::~GSSContext() {}

WXNSmrPtr<ISecurityToken> GSSContext::getToken() const
{
    WXNSmrPtr<ISecurityToken> shared;
    CopySmrPtr(shared, token);
    return shared;
}

CredentialsVector GSSContext::getCredentials() const
{
    CredentialsVector out;
    WXNSmrPtr<ICredential> shared;
    CopySmrPtr(shared, cred);
    out.insert(std::make_pair(std::string("GCC credential"), shared));
    return out;
}

void GSSContext::update(CredentialsVector const& credMap)
{
    if (credMap.empty() || credMap.begin()->second.IsNull())
        return;
    if (cred.IsNull())
        cred = new GSSCredential(WXNBuffer());
    cred->setValue(credMap.begin()->second->getValue());
}

GSSSecurityToken::GSSSecurityToken(const WXNString& name) : username(name) {}

GSSSecurityToken::GSSSecurityToken(const WXNString& name, const std::set<WXNString>& groupNames)
    : username(name), groups(groupNames)
{
}

GSSSecurityToken::~GSSSecurityToken() {}

bool GSSSecurityToken::getAttributeByName(WXNString const& attribute, WXNString& value)
{
    if (!attribute.equals("username"))
        return false;
    value = username;
    return true;
}

WXNString GSSSecurityToken::toString() const
{
    WXNString text = WXNString("User: ") + username + ", Groups:[";
    for (const WXNString& group : groups)
        text += group + ",";
    return text + "]";
}

}  // namespace gss
}  // namespace security
}  // namespace qumo
