// WXNCIMReadSupport: steps several CIM-XML readers share, kept in one place
// so they cannot drift apart. Internal to the reader; stateless.
#ifndef WXN_CIM_READ_SUPPORT_H
#define WXN_CIM_READ_SUPPORT_H

#include "CI_Lex.h"
#include "CI_String.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "IWexaValue.h"
#include "WXNCIMInstanceName.h"
#include "WXNCIMStrings.h"
#include "WXNLog.h"
#include "WXNSAX.h"
#include "WXNSAXBodyHandler.h"
#include "WXNSAXElementHandler.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

namespace WXNCIMReadSupport {

// A process without a server log (a tool, a test) still gets its answer.
inline void logParseError(const WXNString& text)
{
    try {
        WXNLog::log("CIMOM", text, WexaTraceLog::WEXA_ERROR, WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
    } catch (const WXNLog::LogException&) {
    }
}

// At a reader's own end tag: whichever parent handlers it was given get the
// events again; a missing one leaves that event where it is.
inline void giveBack(WXNSAX& sax, WXNSAXElementHandler* parentElement, WXNSAXBodyHandler* parentBody)
{
    if (parentElement != nullptr) {
        sax.setStartElementHandler(*parentElement);
        sax.setEndElementHandler(*parentElement);
    }
    if (parentBody != nullptr)
        sax.setBodyHandler(*parentBody);
}

// Text without the blanks, tabs and line feeds at its ends, as the SAX
// facade trims by default: for readers that ask for text as sent and read
// a number or flag from it.
inline WXNString trimmed(const WXNString& text)
{
    WXNString copy(text);
    copy.trim(" \t\n");
    return copy;
}

// A KEYVALUE's text is kept as sent for a string key (VALUETYPE "string",
// the default); numeric and boolean keys are read trimmed.
inline bool keepsKeyText(const WXNString& valueType)
{
    return valueType.isNull() || valueType.equalsIgnoreCase("string");
}

// A CLASSNAME child's value: the class name as text, except that the
// object name becomes an instance name of just the class.
inline WXNSmrPtr<IWexaValue> classNameValue(const WXNString& className, const WXNString& valueName)
{
    if (!valueName.equalsIgnoreCase("objectname"))
        return new CWexaValue(className);
    WXNSmrPtr<IWexaInstanceName> classOnly(new WXNCIMInstanceName(className));
    return new CWexaValue(classOnly);
}

// Which type names numberFromText converts. Parameters read every width;
// property values only the ones they always did.
enum NumberTypes { commonNumberTypes, allNumberTypes };

// The boolean or number value of a body under its type name; null when the
// type name is not one of `types`. Text that is not a number throws
// CI_Exception, so the caller can leave its value as it was.
inline WXNSmrPtr<IWexaValue> numberFromText(const WXNString& typeName, const WXNString& body,
                                            NumberTypes types)
{
    // Built only for a number: string bodies are the common case.
    auto text = [&body] { return CI_String(body.data(), body.length()); };
    const bool all = types == allNumberTypes;
    if (typeName.equalsIgnoreCase("boolean"))
        return new CWexaValue(body.equalsIgnoreCase(WXNCIMStrings::BOOLTRUE), CWexaType::boolean);
    if (all && typeName.equalsIgnoreCase("real32"))
        return new CWexaValue(CI_Lex::float32(text(), CI_Lex::spacesOK), CWexaType::real32);
    if (typeName.equalsIgnoreCase("real64"))
        return new CWexaValue(CI_Lex::float64(text(), CI_Lex::spacesOK), CWexaType::real64);
    if (typeName.equalsIgnoreCase("uint64"))
        return new CWexaValue(static_cast<WXNuint64>(CI_Lex::uint64(text(), CI_Lex::spacesOK, 10)),
                              CWexaType::uint64);
    if (all && typeName.equalsIgnoreCase("sint64"))
        return new CWexaValue(static_cast<WXNsint64>(CI_Lex::int64(text(), CI_Lex::spacesOK, 10)),
                              CWexaType::sint64);
    // Narrow widths are read into the 32-bit types.
    if (typeName.equalsIgnoreCase("sint32") ||
        (all && (typeName.equalsIgnoreCase("sint16") || typeName.equalsIgnoreCase("sint8"))))
        return new CWexaValue(static_cast<int>(CI_Lex::int32(text(), CI_Lex::spacesOK, 10)), CWexaType::sint32);
    if (typeName.equalsIgnoreCase("uint32") ||
        (all && (typeName.equalsIgnoreCase("uint16") || typeName.equalsIgnoreCase("uint8"))))
        return new CWexaValue(static_cast<unsigned int>(CI_Lex::uint32(text(), CI_Lex::spacesOK, 10)),
                              CWexaType::uint32);
    return WXNSmrPtr<IWexaValue>();
}

}  // namespace WXNCIMReadSupport

#endif
