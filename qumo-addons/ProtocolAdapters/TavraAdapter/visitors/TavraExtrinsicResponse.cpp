#include "TavraExtrinsicResponse.h"

#include "TavraVisitor.h"

namespace tavra {
namespace visitors {

TavraExtrinsicResponse::TavraExtrinsicResponse(const WXNSmrPtr<IWexaInstanceName>& instanceName,
                                               const WXNString& methodName,
                                               const WXNSmrPtr<IWexaValue>& returnValue,
                                               const ParameterListPtr& outputParameters)
    : outputParameters(outputParameters),
      returnValue(returnValue),
      instanceName(instanceName),
      methodName(methodName)
{
}

TavraExtrinsicResponse::~TavraExtrinsicResponse() {}

void TavraExtrinsicResponse::accept(TavraVisitor& visitor)
{
    visitor.visit(*this);
}

}  // namespace visitors
}  // namespace tavra
