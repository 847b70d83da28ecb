#include "SOAPStateHandlingBase.h"

SOAPStateHandlingBase::~SOAPStateHandlingBase() {}

unsigned SOAPStateHandlingBase::handleState(unsigned, WXNSmrPtr<SOAPElement>&, WXNSmrPtr<SOAPMessage>&)
{
    return 0;
}
