#include "CIndicationManager.h"

CIndicationManager::CIndicationManager(qumo::IQumoServer& server)
    : _server(server), _indicationsEnabled(false), _notified(0)
{
}

CIndicationManager::~CIndicationManager() {}

void CIndicationManager::notify(WXNSmrPtr<IWexaIndication> indication)
{
    if (indication.IsNull() || !_indicationsEnabled)
        return;
    ++_notified;
}

void CIndicationManager::enableIndications()
{
    _indicationsEnabled = true;
}

void CIndicationManager::disableIndications()
{
    _indicationsEnabled = false;
}

bool CIndicationManager::getIndicationsEnabled() const
{
    return _indicationsEnabled;
}

uint64_t CIndicationManager::getNotifiedCount() const
{
    return _notified;
}
