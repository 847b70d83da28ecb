#include "CWexaDebugTools.h"

WXNString CWexaDebugTools::indicationTypeToString(IWexaIndication::IndicationType type)
{
    switch (type) {
    case IWexaIndication::IndicationChange: return WXNString("Change");
    case IWexaIndication::IndicationAddition: return WXNString("Addition");
    case IWexaIndication::IndicationRemoval: return WXNString("Removal");
    default: return WXNString("Invalid");
    }
}

WXNString CWexaDebugTools::indicationToString(WXNSmrPtr<IWexaIndication> indication)
{
    if (indication.IsNull())
        return WXNString("Indication is NULL");
    return indication->toString();
}

WXNString CWexaDebugTools::indicationFilterToString(WXNSmrPtr<IWexaSubscriptionFilter> filter)
{
    if (filter.IsNull())
        return WXNString("Filter is NULL");
    return filter->toString();
}
