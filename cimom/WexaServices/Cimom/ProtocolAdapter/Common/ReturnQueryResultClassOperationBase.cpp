#include "ReturnQueryResultClassOperationBase.h"

ReturnQueryResultClassOperationBase::ReturnQueryResultClassOperationBase()
    : returnQueryResultClass(false)
{
}

ReturnQueryResultClassOperationBase::~ReturnQueryResultClassOperationBase() {}

bool ReturnQueryResultClassOperationBase::getReturnQueryResultClass() const
{
    return returnQueryResultClass;
}

void ReturnQueryResultClassOperationBase::setReturnQueryResultClass(bool returnQueryResultClass)
{
    this->returnQueryResultClass = returnQueryResultClass;
}
