#include "CCIMOMDeletedFilterRecord.h"

CCIMOMDeletedFilterRecord::CCIMOMDeletedFilterRecord(WXNSmrPtr<IWexaInstanceName> instanceName,
                                                     WXNSmrPtr<CCIMOMFilterSubscriberMap> filter)
    : _instanceName(instanceName), _filter(filter)
{}
