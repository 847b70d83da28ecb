#include "CCIMOMProviderSubscriber.h"

CCIMOMProviderSubscriber::CCIMOMProviderSubscriber(WXNSmrPtr<IWexaSubscriber>) {}

CCIMOMProviderSubscriber::~CCIMOMProviderSubscriber() {}

bool CCIMOMProviderSubscriber::notify(WXNSmrPtr<IWexaIndication>)
{
    return true;
}
