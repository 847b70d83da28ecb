// WSManCimFactory: makes the CIM-binding information of a message and binds
// the message's CIM-binding prefix on its Envelope. The base class makes
// nothing; WSManCimFactory10 is the implementation.
#ifndef WSMANCIM_FACTORY_H
#define WSMANCIM_FACTORY_H

#include "SOAPElement.h"
#include "SOAPMessage.h"
#include "WSManCimInfo.h"

class WSManCimFactory {
public:
    virtual ~WSManCimFactory();

    virtual WXNSmrPtr<WSManCimInfo> createEmptyWSManCimInfo();

    static WXNSmrPtr<WSManCimFactory> newInstance(const WXNSmrPtr<SOAPMessage>& message,
                                                  const WXNSmrPtr<SOAPElement>& element);
};

#endif
