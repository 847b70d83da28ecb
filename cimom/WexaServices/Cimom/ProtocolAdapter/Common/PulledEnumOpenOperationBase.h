// PulledEnumOpenOperationBase: the Open and Pull parameter groups together,
// the implementation side of IPulledEnumOpenOperation. Every group and
// mix-in below it is a virtual base built by the most-derived class, so its
// constructor arguments have no effect as a base of a larger object; as the
// complete object only continueOnError is applied. Not copyable; no
// locking (one request thread).
#ifndef PULLED_ENUM_OPEN_OPERATION_BASE_H
#define PULLED_ENUM_OPEN_OPERATION_BASE_H

#include "IOperationTimeout.h"
#include "IPulledEnumOpenOperation.h"
#include "OpenOperationBase.h"
#include "PullOperationBase.h"
#include "WXNScalarTypes.h"
#include "WXNString.h"

class PulledEnumOpenOperationBase : public virtual IPulledEnumOpenOperation,
                                    public virtual PullOperationBase,
                                    public virtual OpenOperationBase {
public:
    PulledEnumOpenOperationBase(const WXNString& filterQueryLanguage = WXNString(""),
                                const WXNString& filterQuery = WXNString(""),
                                WXNuint32 opTimeout = IOperationTimeout::TIMEOUT_ABSENT,
                                WXNboolean continueOnError = false);
    ~PulledEnumOpenOperationBase() override;

private:
    PulledEnumOpenOperationBase(const PulledEnumOpenOperationBase&) = delete;
    PulledEnumOpenOperationBase& operator=(const PulledEnumOpenOperationBase&) = delete;
};

#endif
