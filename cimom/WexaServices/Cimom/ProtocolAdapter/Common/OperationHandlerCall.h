// callOperationHandler: the one step that every operation base's
// callHandler takes: re-type the operation's own counted pointer to the
// base's operation interface (sharing its count, so the handler and its
// threads keep the operation alive) and hand it to one operation of the
// handler that the context gives. Nothing is checked or caught.
#ifndef OPERATION_HANDLER_CALL_H
#define OPERATION_HANDLER_CALL_H

#include "IWexaOperationHandler.h"
#include "IWexaOperationHandlerContext.h"
#include "WXNSmrPtr.h"

class WexaOperationBase;

template <class Interface>
void callOperationHandler(IWexaOperationHandlerContext* context,
                          const WXNSmrPtr<WexaOperationBase>& self,
                          void (IWexaOperationHandler::*handle)(const WXNSmrPtr<Interface>&))
{
    WXNSmrPtr<Interface> operation;
    ForceCopySmrPtr(operation, self);
    (context->getOperationHandler().*handle)(operation);
}

#endif
