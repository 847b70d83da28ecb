#include "ISubContext.h"

namespace qumo {
namespace isubp {

ISubContext::ISubContext()
    : _currentNameSpace("interop"),
      _currentIndividualSubscriptionSupported(false),
      _currentDestinationPersistenceType(0),
      _currentDestinationProtocol(0),
      _currentOnFatalErrorPolicy(0),
      _currentFailureTriggerTimeInterval(0),
      _currentSubscriptionState(0),
      _currentSubscriptionDuration(0),
      _currentSubscriptionTimeRemaining(0),
      _currentRepeatNotificationPolicy(0),
      _currentRepeatNotificationInterval(0),
      _currentRepeatNotificationGap(0),
      _currentRepeatNotificationCount(0),
      _currentAlertOnStateChange(false),
      _isSessionBased(false),
      _keepsStoredRecord(false)
{
}

ISubContext::ISubContext(const ISubContext& rhs) = default;

ISubContext::~ISubContext() = default;

}  // namespace isubp
}  // namespace qumo
