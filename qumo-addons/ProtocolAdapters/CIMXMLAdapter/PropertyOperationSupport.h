// cimxmlpa::PropertyOperationSupport: what GetProperty and SetProperty
// share: reading the instance and the property they address.
//
// Static functions only; they hold no state and are safe from any request
// thread.
#ifndef CIMXMLPA_PROPERTY_OPERATION_SUPPORT_H
#define CIMXMLPA_PROPERTY_OPERATION_SUPPORT_H

#include "AdapterUtils.h"
#include "IWexaInstanceName.h"
#include "IntrinsicOperationSupport.h"
#include "WXNCIMMethodCall.h"
#include "WXNCIMStrings.h"
#include "WXNSmrPtr.h"
#include "WexaTraceLog.h"

namespace cimxmlpa {

class PropertyOperationSupport {
public:
    // The first reading steps, then InstanceName as an instance path and
    // PropertyName onto op, the path's class as its class name; both are
    // logged at level from source. False when the reading ends here: an
    // empty PropertyName or a missing path logs missingText at error and
    // records status 4.
    template <class Op>
    static bool readTarget(Op& op, const WXNSmrPtr<WXNCIMMethodCall>& call,
                           const ParamNameSet& required, const ParamNameSet& optional,
                           const char* source, const char* missingText,
                           WexaTraceLog::Severity level);

private:
    PropertyOperationSupport() = delete;
};

template <class Op>
bool PropertyOperationSupport::readTarget(Op& op, const WXNSmrPtr<WXNCIMMethodCall>& call,
                                          const ParamNameSet& required,
                                          const ParamNameSet& optional, const char* source,
                                          const char* missingText, WexaTraceLog::Severity level)
{
    if (!IntrinsicOperationSupport::beginReading(op, call, required, optional))
        return false;
    const WXNString property = call->getParameterValueByName(WXNCIMStrings::PROPERTYNAME);
    const WXNSmrPtr<IWexaInstanceName> path =
        IntrinsicOperationSupport::readInstancePath(*call, WXNCIMStrings::INSTANCENAME);
    if (property.length() == 0 || path.IsNull()) {
        AdapterUtils::log(source, missingText, WexaTraceLog::WEXA_ERROR);
        op.setErrorCode(4);
        return false;
    }
    AdapterUtils::log(WXNString(source) + " InstanceName: ", path->toString(), level);
    AdapterUtils::log(WXNString(source) + " propertyName: ", property, level);
    op.setInstanceName(path);
    op.setPropertyName(property);
    op.setClassName(path->getClassname());
    return true;
}

}  // namespace cimxmlpa

#endif
