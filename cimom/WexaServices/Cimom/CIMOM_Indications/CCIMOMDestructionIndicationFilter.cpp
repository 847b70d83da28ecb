#include "CCIMOMDestructionIndicationFilter.h"

CCIMOMDestructionIndicationFilter::CCIMOMDestructionIndicationFilter()
{
    _filterType = FilterDestroy;
}

CCIMOMDestructionIndicationFilter::~CCIMOMDestructionIndicationFilter() {}

bool CCIMOMDestructionIndicationFilter::match(const WXNSmrPtr<IWexaIndication>&)
{
    return true;
}
