// CWexaDebugTools: text forms of object-model items for log lines.
#ifndef CWEXA_DEBUG_TOOLS_H
#define CWEXA_DEBUG_TOOLS_H

#include "IWexaIndication.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

class CWexaDebugTools {
public:
    // Type, intent, the object's instance name and the changed names.
    static WXNString indicationToString(WXNSmrPtr<IWexaIndication> indication);

private:
    CWexaDebugTools();
};

#endif
