// WXNCIMReadSupport: steps several CIM-XML readers share, kept in one place
// so they cannot drift apart. Internal to the reader; stateless.
#ifndef WXN_CIM_READ_SUPPORT_H
#define WXN_CIM_READ_SUPPORT_H

#include "CIMValueText.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "IWexaValue.h"
#include "WXNCIMInstanceName.h"
#include "WXNCIMStrings.h"
#include "WXNCIMValue.h"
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

// The value of a text given outside a VALUE under its type name, read as
// a VALUE's text is; a text the type refuses gives the type's CIM NULL
// that keeps it. Null for a string or a type name the reader does not
// convert: the caller keeps the text.
inline WXNSmrPtr<IWexaValue> typedText(const WXNString& typeName, const WXNString& body)
{
    const CIMValueText::Type type = CIMValueText::typeOf(typeName);
    if (type == CIMValueText::unknown || type == CIMValueText::string)
        return WXNSmrPtr<IWexaValue>();
    WXNSmrPtr<IWexaValue> read =
        CIMValueText::read(type, body.isNull() ? "" : body.data(), body.length(), CIMValueText::cimXml);
    return read.IsNull() ? WXNCIMValue::refusedText(typeName, body) : read;
}

}  // namespace WXNCIMReadSupport

#endif
