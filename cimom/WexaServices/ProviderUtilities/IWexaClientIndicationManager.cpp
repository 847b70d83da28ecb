#include "IWexaClientIndicationManager.h"

IWexaClientIndicationManager::~IWexaClientIndicationManager() {}

bool IWexaClientIndicationManager::initialize(qumo::IQumoServer& server)
{
    (void)server;
    return false;
}

bool IWexaClientIndicationManager::deinitialize()
{
    return false;
}

bool IWexaClientIndicationManager::subscribe(WXNSmrPtr<IWexaInstanceName>,
                                             WXNSmrPtr<IWexaSubscriber>,
                                             IWexaIndication::IndicationType,
                                             WXNSmrPtr<IWexaSubscriptionFilter>,
                                             bool)
{
    return false;
}

bool IWexaClientIndicationManager::unsubscribe(WXNSmrPtr<IWexaInstanceName>,
                                               WXNSmrPtr<IWexaSubscriber>,
                                               IWexaIndication::IndicationType,
                                               WXNSmrPtr<IWexaSubscriptionFilter>,
                                               bool)
{
    return false;
}

WXNuint32 IWexaClientIndicationManager::getSessionID()
{
    return 0;
}

void IWexaClientIndicationManager::postIndication(WXNSmrPtr<IWexaIndication> indication)
{
    (void)indication;
}

void IWexaClientIndicationManager::dump(std::ostream& os)
{
    (void)os;
}

int IWexaClientIndicationManager::getIndicationServerPort()
{
    return 0;
}

WXNString IWexaClientIndicationManager::getSessionSecret()
{
    return WXNString();
}
