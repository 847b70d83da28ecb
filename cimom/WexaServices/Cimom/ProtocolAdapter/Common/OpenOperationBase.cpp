#include "OpenOperationBase.h"

// The mix-in initialisers below take effect only when this class is the
// complete object; the most-derived class builds them otherwise.
OpenOperationBase::OpenOperationBase(const WXNString& filterQueryLanguage,
                                     const WXNString& filterQuery, WXNuint32 operationTimeout,
                                     WXNboolean continueOnError)
    : FilterQueryLanguageOperationBase(filterQueryLanguage),
      FilterQueryOperationBase(filterQuery),
      OperationTimeoutOperationBase(operationTimeout),
      ContinueOnErrorOperationBase()
{
    setContinueOnError(continueOnError);
}

OpenOperationBase::~OpenOperationBase() {}
