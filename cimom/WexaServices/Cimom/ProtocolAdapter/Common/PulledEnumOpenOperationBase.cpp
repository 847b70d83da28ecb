#include "PulledEnumOpenOperationBase.h"

// As the complete object this class builds the mix-ins with their defaults
// and hands its arguments to OpenOperationBase in that base's base form,
// where only continueOnError takes effect.
PulledEnumOpenOperationBase::PulledEnumOpenOperationBase(const WXNString& filterQueryLanguage,
                                                         const WXNString& filterQuery,
                                                         WXNuint32 opTimeout,
                                                         WXNboolean continueOnError)
    : EnumerationContextOperationBase(), EndOfSequenceOperationBase(),
      MaxObjectCountOperationBase(0), PullOperationBase(),
      FilterQueryLanguageOperationBase(WXNString("")), FilterQueryOperationBase(WXNString("")),
      OperationTimeoutOperationBase(IOperationTimeout::TIMEOUT_ABSENT),
      ContinueOnErrorOperationBase(),
      OpenOperationBase(filterQueryLanguage, filterQuery, opTimeout, continueOnError)
{
}

PulledEnumOpenOperationBase::~PulledEnumOpenOperationBase() {}
