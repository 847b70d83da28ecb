// CWexaDebugTools: text forms of legacy indications, indication types and
// subscription filters for log lines. Static only; never instantiated.
#ifndef CWEXA_DEBUG_TOOLS_H
#define CWEXA_DEBUG_TOOLS_H

#include "IWexaIndication.h"
#include "IWexaSubscriptionFilter.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

class CWexaDebugTools {
public:
    // "Change", "Addition", "Removal"; "Invalid" for every other value.
    static WXNString indicationTypeToString(IWexaIndication::IndicationType type);
    static WXNString indicationToString(WXNSmrPtr<IWexaIndication> indication);
    static WXNString indicationFilterToString(WXNSmrPtr<IWexaSubscriptionFilter> filter);

protected:
    CWexaDebugTools() {}
};

#endif
