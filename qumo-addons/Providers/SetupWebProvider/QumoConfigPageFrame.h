// The pieces of the administration site's page frame that the logging,
// settings and IP filter pages share: the page-log line, the form with the
// session's anti-forgery value, the back link and the field reader.
// Inline and stateless.
#ifndef QUMO_QUMO_CONFIG_PAGE_FRAME_H
#define QUMO_QUMO_CONFIG_PAGE_FRAME_H

#include "CIMOMWebPageTools.h"
#include "CWebSessionManager.h"
#include "SetupWebForm.h"
#include "WXNLog.h"
#include "WXNString.h"
#include "WXNValSlist.h"

namespace qumo {
namespace adminpage {

inline void pageLog(const char* text)
{
    WXNLog::log("CIMOM", text, WexaTraceLog::WEXA_INFORMATION, WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
}

// "<html>...<body>" with the title.
inline WXNString pageStart(const char* title)
{
    return WXNString("<html><head><title>") + title + "</title></head><body>";
}

// The form posting to "/QumoConfig/<action>" with the hidden field.
inline WXNString formStart(const char* action, const WXNString& token)
{
    return WXNString("<form method=\"POST\" action=\"/QumoConfig/") + action + "\">" +
           webform::antiForgeryField(token);
}

// The back link to the main page, the links carrying no token.
inline WXNString backLink(const char* label)
{
    return WXNString("<br /><a href=/QumoConfig/Main>") + label + "</a><br /><br /><hr>";
}

// The web session of this thread's request: the one a login of the
// request opened, else the one its cookie names.
inline WXNString requestSession()
{
    const webform::RequestScope* scope = webform::RequestScope::current();
    if (scope == nullptr)
        return WXNString();
    if (scope->cookiePending())
        return scope->cookieToken();
    return webform::sessionToken(scope->request());
}

// The way on from a page: the link to the main page where the session's
// role may open it, else (a role that may only change its own password)
// the site's logout, so that no page leads to a refusal.
inline WXNString wayBack(const char* label)
{
    const WXNString session = requestSession();
    const webform::ServerLookUp lookUp;
    const bool live = !session.isNull() && !CWebSessionManager::getInstance()->getSecurityToken(session).IsNull();
    if (!live || webform::sessionMayUse(session, webform::AdminClass, "displayQumoConfig"))
        return backLink(label);
    return WXNString("<br /><form method=\"POST\" action=\"/QumoConfig/Logout\">") +
           webform::antiForgeryField(session) + "<input type=\"submit\" value=\"Logout\"></form><br /><br /><hr>";
}

// The fields of the names (ended by an empty name), missing ones empty.
inline WXNValSlist<WXNString> fieldsOf(const WXNString& url, const WXNString* names)
{
    WXNValSlist<WXNString> values;
    CIMOMWebPageTools::ParseParameters(url, names, values, true);
    return values;
}

}  // namespace adminpage
}  // namespace qumo

#endif
