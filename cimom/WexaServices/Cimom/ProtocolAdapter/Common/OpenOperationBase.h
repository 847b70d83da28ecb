// OpenOperationBase: gathers the four Open parameter mix-ins. They are
// virtual bases, built by the most-derived class: as a base of a larger
// object (every use in the server) this constructor only applies
// continueOnError, and its other arguments have no effect.
// Not copyable; no locking (one request thread).
#ifndef OPEN_OPERATION_BASE_H
#define OPEN_OPERATION_BASE_H

#include "ContinueOnErrorOperationBase.h"
#include "FilterQueryLanguageOperationBase.h"
#include "FilterQueryOperationBase.h"
#include "IOpenOperation.h"
#include "OperationTimeoutOperationBase.h"
#include "WXNScalarTypes.h"
#include "WXNString.h"

class OpenOperationBase : public virtual IOpenOperation,
                          public virtual FilterQueryLanguageOperationBase,
                          public virtual FilterQueryOperationBase,
                          public virtual OperationTimeoutOperationBase,
                          public virtual ContinueOnErrorOperationBase {
public:
    OpenOperationBase(const WXNString& filterQueryLanguage = WXNString(""),
                      const WXNString& filterQuery = WXNString(""),
                      WXNuint32 operationTimeout = 0, WXNboolean continueOnError = false);
    ~OpenOperationBase() override;

private:
    OpenOperationBase(const OpenOperationBase&) = delete;
    OpenOperationBase& operator=(const OpenOperationBase&) = delete;
};

#endif
