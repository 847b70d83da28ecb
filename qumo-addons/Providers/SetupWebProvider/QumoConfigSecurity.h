// What the LDAP, certificate-store, OS-login and GSS pages of the
// administration site share: form fields, the session's security token,
// the pieces of their forms, the plain-text answers of their management
// calls and the lock of the GSS role-set changes. Internal to the
// provider.
#ifndef QUMO_QUMO_CONFIG_SECURITY_H
#define QUMO_QUMO_CONFIG_SECURITY_H

#include <mutex>
#include <vector>

#include "ILDAPConfigurationManager.h"
#include "ILDAPRoleMappingEntity.h"
#include "ISecurityToken.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"
#include "WexaBaseException.h"

class WXNGenericHTTPOStream;
class WXNHTTPRequest;

namespace qumo {

class QumoConfig;

namespace securitypages {

// The form's fields in the order of names (ended by an empty name), an
// empty value for each one missing.
WXNValSlist<WXNString> formFields(const WXNString& url, const WXNString* names);
// The security token of a web session; throws when the session is gone.
WXNSmrPtr<security::ISecurityToken> sessionSecurityToken(const WXNString& token);
WexaBaseException securityError(const WXNString& message);
// An information line of the server log.
void pageLog(const char* text);
// The leading decimal integer, as atoi reads it; 0 without one.
int leadingInt(const WXNString& text);
// "user" or "group" in any case as a mapping type; otherwise throws the
// message given.
security::ILDAPRoleMappingEntity::RoleMappingType mappingType(const WXNString& text, const char* invalid);
extern const char* const InvalidTypeField;  // Invalid Value for field "Type"
extern const char* const NullConfigurationManager;
// What a refusal says of a failure that names no reason.
extern const char* const UnexplainedFailure;
// The status of a refusal of the caller's rights (CIM_ERR_ACCESS_DENIED).
const int AccessDenied = 2;
// Why the certificate-store pages do nothing under the configured manager.
extern const char* const StoreMissing;

// A form posted to action, with the session's anti-forgery value; one
// that destroys asks its question first (webform::askFirst).
WXNString formStart(const char* action, const WXNString& token, const char* question = nullptr);
// The selection "Type": Group (0) first, then User (1).
WXNString typeSelection();
// The selection "Role" of the server's roles.
WXNString roleSelection();
// A link back to a menu page, then a rule.
WXNString backLink(const char* path, const char* label);

// The text of a management answer: the body of a call, or on a refusal
// "Error: ", the heading, two line feeds, "Reason: ", the reason and a line
// feed; sent with 200, or with 403 for a refusal of the caller's rights and
// 400 for any other.
class CallAnswer {
public:
    CallAnswer(WXNGenericHTTPOStream& out, WXNHTTPRequest& request) : _out(out), _request(request) {}
    template <class Body>
    void run(const WXNString& heading, Body body)
    {
        WXNString text;
        WXNString reason;
        Outcome outcome = Done;
        try {
            body(text);
        } catch (const WexaBaseException& e) {
            outcome = e.getCode() == AccessDenied ? Forbidden : Refused;
            reason = e.getMessage();
        } catch (...) {
            outcome = Refused;
            reason = UnexplainedFailure;
        }
        send(outcome == Done ? text : WXNString("Error: ") + heading + "\n\nReason: " + reason + "\n", outcome);
    }
    enum Outcome { Done, Refused, Forbidden };
    void send(const WXNString& text, Outcome outcome);

private:
    WXNGenericHTTPOStream& _out;
    WXNHTTPRequest& _request;
};

// The management fields (names ended by an empty name), every one present;
// false, with the refusal naming the missing ones sent, when one is missing.
bool callFields(const QumoConfig& config, WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                const WXNString& url, const WXNString* names, WXNValSlist<WXNString>& values);

// Runs a form action's body: true on success; otherwise false with the
// reason of the refusal.
template <class Body>
bool attempt(WXNString& reason, Body body)
{
    try {
        body();
        return true;
    } catch (const WexaBaseException& e) {
        reason = e.getMessage();
    } catch (...) {
        reason = UnexplainedFailure;
    }
    return false;
}

// The outcome of a role mapping change on the OS-login and GSS pages;
// account: the user or group (the field "Value") the role is mapped to.
WXNString mappingOutcome(const QumoConfig& config, const WXNString& role, const WXNString& account,
                         const char* ending, bool ok, const WXNString& reason);
// The management answer of a role mapping change.
WXNString mappingRefusalHeading(const WXNString& role, const WXNString& account);
WXNString mappingSuccess(const WXNString& role, const char* ending);

// The LDAP configuration manager; throws the null-manager refusal.
WXNSmrPtr<security::ILDAPConfigurationManager> ldapManager(const QumoConfig& config);

// A role-mapping form page of the OS-login and GSS families: title and
// heading, the form with its introduction and fields, the message and the
// back link.
struct MappingForm {
    const char* title;
    const char* action;
    const char* introduction;
    const char* submit;
    const char* backTarget;
    const char* backLabel;
};
void sendMappingForm(const QumoConfig& config, WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                     const WXNString& token, const MappingForm& form, const WXNString& fields,
                     const WXNString& rMsg);
// The information text of a role list: the heading, one row per role.
WXNString roleTable(const char* heading, const std::vector<WXNString>& roles);

// One GSS role set is read, changed and written back under this lock.
std::mutex& gssChangeLock();

}  // namespace securitypages
}  // namespace qumo

#endif
