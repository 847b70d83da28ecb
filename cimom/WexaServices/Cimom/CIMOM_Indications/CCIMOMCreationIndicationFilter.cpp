#include "CCIMOMCreationIndicationFilter.h"

CCIMOMCreationIndicationFilter::CCIMOMCreationIndicationFilter()
{
    _filterType = FilterCreate;
}

CCIMOMCreationIndicationFilter::~CCIMOMCreationIndicationFilter() {}

bool CCIMOMCreationIndicationFilter::match(const WXNSmrPtr<IWexaIndication>&)
{
    return true;
}
