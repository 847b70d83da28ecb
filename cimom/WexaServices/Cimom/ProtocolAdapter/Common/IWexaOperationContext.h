// IWexaOperationContext: an opaque object that the caller of an operation
// may attach to it (IWexaOperation::setContext); the operation only keeps
// it. Shared through WXNSmrPtr.
#ifndef IWEXA_OPERATION_CONTEXT_H
#define IWEXA_OPERATION_CONTEXT_H

class IWexaOperationContext {
public:
    virtual ~IWexaOperationContext() {}
};

#endif
