// CloseEnumerationOperationBase: the base of every CloseEnumeration
// operation object. It names the operation and hands it to the handler's
// handleCloseEnumeration; it has no result collection, and the reply is
// only the operation's status. The adapter's class supplies isValid and
// writeResponse.
//
// Shared through WXNSmrPtr like every operation; never copied. No locking:
// built, run and answered on the request's thread.
#ifndef CLOSE_ENUMERATION_OPERATION_BASE_H
#define CLOSE_ENUMERATION_OPERATION_BASE_H

#include "EnumerationContextOperationBase.h"
#include "ICloseEnumerationOperation.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WexaOperationBase.h"

class IWexaOperationHandlerContext;

class CloseEnumerationOperationBase : public ICloseEnumerationOperation,
                                      public WexaOperationBase,
                                      public EnumerationContextOperationBase {
public:
    // enumerationContext is read after the mix-in is built, so it may be a
    // reference to this operation's own (then still empty) context.
    CloseEnumerationOperationBase(IWexaOperationHandlerContext* opHandlerContext,
                                  const WXNString& enumerationContext);
    ~CloseEnumerationOperationBase() override;

    // Ends the enumeration of context for op's caller straight through the
    // handler, after a reply that could not go on; a failure of the close
    // (a context the handler no longer knows too) is only logged, from
    // source.
    static void closeFor(IWexaOperationHandlerContext* handlerContext, const WexaOperationBase& op,
                         const WXNString& context, const char* source);

protected:
    void callHandler(const WXNSmrPtr<WexaOperationBase>& opBase) override;

private:
    CloseEnumerationOperationBase(const CloseEnumerationOperationBase&) = delete;
    CloseEnumerationOperationBase& operator=(const CloseEnumerationOperationBase&) = delete;
};

#endif
