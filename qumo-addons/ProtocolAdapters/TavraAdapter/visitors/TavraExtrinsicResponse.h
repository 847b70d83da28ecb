// tavra::visitors::TavraExtrinsicResponse: the visitable result of a method
// call: the instance it ran on, the method name, the return value and the
// output parameters, all shared with the caller.
#ifndef TAVRA_VISITORS_TAVRA_EXTRINSIC_RESPONSE_H
#define TAVRA_VISITORS_TAVRA_EXTRINSIC_RESPONSE_H

#include "IWexaActualParameter.h"
#include "IWexaInstanceName.h"
#include "IWexaValue.h"
#include "TavraObject.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

namespace tavra {
namespace visitors {

class TavraExtrinsicResponse : public TavraObject {
public:
    typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaActualParameter> > > ParameterListPtr;

    TavraExtrinsicResponse(const WXNSmrPtr<IWexaInstanceName>& instanceName, const WXNString& methodName,
                           const WXNSmrPtr<IWexaValue>& returnValue,
                           const ParameterListPtr& outputParameters);
    ~TavraExtrinsicResponse() override;

    // Visits the wrapper itself.
    void accept(TavraVisitor& visitor) override;

    WXNSmrPtr<IWexaInstanceName> getInstanceName() const { return instanceName; }
    WXNString getMethodName() const { return methodName; }
    WXNSmrPtr<IWexaValue> getReturnValue() const { return returnValue; }
    ParameterListPtr getOutputParameters() const { return outputParameters; }

private:
    ParameterListPtr outputParameters;
    WXNSmrPtr<IWexaValue> returnValue;
    WXNSmrPtr<IWexaInstanceName> instanceName;
    WXNString methodName;
};

}  // namespace visitors
}  // namespace tavra

#endif
