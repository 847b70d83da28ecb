// The pieces of the administration site's page frame that the logging,
// settings and IP filter pages share: the page-log line, the form with the
// session's anti-forgery value, the back link and the field reader.
// Inline and stateless.
#ifndef QUMO_QUMO_CONFIG_PAGE_FRAME_H
#define QUMO_QUMO_CONFIG_PAGE_FRAME_H

#include "CIMOMWebPageTools.h"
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
    return WXNString("<form method=\"POST\" enctype=\"No Method used\" action=\"/QumoConfig/") + action + "\">" +
           webform::antiForgeryField(token);
}

// The back link to the main page, the links carrying no token.
inline WXNString backLink(const char* label)
{
    return WXNString("<br /><a href=/QumoConfig/Main>") + label + "</a><br /><br /><hr>";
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
