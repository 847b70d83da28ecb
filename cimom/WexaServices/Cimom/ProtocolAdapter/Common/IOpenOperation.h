// IOpenOperation: the parameters every pulled Open request carries:
// FilterQueryLanguage, FilterQuery (with its filter map), OperationTimeout
// and ContinueOnError. Only a virtual destructor of its own; every base is
// virtual so an operation holds each parameter once.
#ifndef IOPEN_OPERATION_H
#define IOPEN_OPERATION_H

#include "IContinueOnError.h"
#include "IFilterQuery.h"
#include "IFilterQueryLanguage.h"
#include "IOperationTimeout.h"

class IOpenOperation : public virtual IFilterQueryLanguage,
                       public virtual IFilterQuery,
                       public virtual IOperationTimeout,
                       public virtual IContinueOnError {
public:
    ~IOpenOperation() override {}
};

#endif
