// AdapterUtils: small helpers shared by the protocol adapters: their line
// in the server log and the conversions between string lists and value
// lists. Static functions only; no state, safe from any thread.
#ifndef ADAPTER_UTILS_H
#define ADAPTER_UTILS_H

#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"
#include "WexaTraceLog.h"

class IWexaValue;

class AdapterUtils {
public:
    // One line in the server log at high verbosity.
    static void log(const WXNString& source, const WXNString& text,
                    WexaTraceLog::Severity severity);

    // Each string as a new string value, in order; null gives null.
    static WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > >
    convert(const WXNSmrPtr<WXNValSlist<WXNString> >& strings);

    // Each value's text, in order; null gives null. With removeDuplicates
    // every text is lower-cased and kept once.
    static WXNSmrPtr<WXNValSlist<WXNString> >
    convert(const WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > >& values, bool removeDuplicates);

private:
    AdapterUtils() = delete;
};

#endif
