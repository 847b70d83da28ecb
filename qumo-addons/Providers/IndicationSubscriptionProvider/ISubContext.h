// qumo::isubp::ISubContext: the values of the one filter, destination,
// subscription or collection being created or changed, passed from the
// subscription provider's request code to its class bindings, which build
// keys and refresh properties from it and recognise it by its dynamic type.
//
// Strings and date-times are held by value. The reference values and the
// two value lists are shared with whoever set or reads them: a copied
// context shares them too. One context per request, on its stack; no lock.
#ifndef QUMO_ISUBP_ISUB_CONTEXT_H
#define QUMO_ISUBP_ISUB_CONTEXT_H

#include "Context.h"
#include "IWexaValue.h"
#include "WXNScalarTypes.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"
#include "WXNdatetime.h"

namespace qumo {
namespace isubp {

class ISubContext : public qumo::pf::Context {
public:
    typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > > ValueList;

    // Namespace "interop"; everything else empty, null, 0 or false.
    ISubContext();
    ISubContext(const ISubContext& rhs);
    ISubContext& operator=(const ISubContext& rhs) = default;
    ~ISubContext() override;

    WXNString& GetCurrentNameSpace() { return _currentNameSpace; }
    // Copies the text; the argument is left as it is.
    void SetCurrentNameSpace(WXNString& nameSpace) { _currentNameSpace = nameSpace; }

    WXNString& GetSystemCreationClass() { return _systemCreationClass; }
    void SetSystemCreationClass(const WXNString& value) { _systemCreationClass = value; }
    WXNString& GetSystemName() { return _systemName; }
    void SetSystemName(const WXNString& value) { _systemName = value; }

    WXNString& GetCurrentFilterName() { return _currentFilterName; }
    void SetCurrentFilterName(const WXNString& value) { _currentFilterName = value; }
    WXNString& GetSourceNameSpace() { return _sourceNameSpace; }
    void SetSourceNameSpace(const WXNString& value) { _sourceNameSpace = value; }
    ValueList GetCurrentSourceNameSpaces() const { return _currentSourceNameSpaces; }
    void SetCurrentSourceNameSpaces(ValueList value) { _currentSourceNameSpaces = value; }
    ValueList GetCurrentTemplateVariable() const { return _currentTemplateVariable; }
    void SetCurrentTemplateVariable(ValueList value) { _currentTemplateVariable = value; }
    bool& GetCurrentIndividualSubscriptionSupported() { return _currentIndividualSubscriptionSupported; }
    void SetCurrentIndividualSubscriptionSupported(const bool& value)
    {
        _currentIndividualSubscriptionSupported = value;
    }
    WXNString& GetCurrentFilterQuery() { return _currentFilterQuery; }
    void SetCurrentFilterQuery(const WXNString& value) { _currentFilterQuery = value; }
    WXNString& GetCurrentQueryLanguage() { return _currentQueryLanguage; }
    void SetCurrentQueryLanguage(const WXNString& value) { _currentQueryLanguage = value; }

    WXNString& GetCurrentElementName() { return _currentElementName; }
    void SetCurrentElementName(const WXNString& value) { _currentElementName = value; }
    WXNString& GetCurrentDescription() { return _currentDescription; }
    void SetCurrentDescription(const WXNString& value) { _currentDescription = value; }
    WXNString& GetCurrentCaption() { return _currentCaption; }
    void SetCurrentCaption(const WXNString& value) { _currentCaption = value; }

    WXNString& GetCurrentInstanceID() { return _currentInstanceID; }
    void SetCurrentInstanceID(const WXNString& value) { _currentInstanceID = value; }
    WXNString& GetCurrentCollectionName() { return _currentCollectionName; }
    void SetCurrentCollectionName(const WXNString& value) { _currentCollectionName = value; }

    WXNString& GetCurrentDestination() { return _currentDestination; }
    void SetCurrentDestination(const WXNString& value) { _currentDestination = value; }
    WXNString& GetCurrentDestinationName() { return _currentDestinationName; }
    void SetCurrentDestinationName(const WXNString& value) { _currentDestinationName = value; }
    WXNuint16& GetCurrentDestinationPersistenceType() { return _currentDestinationPersistenceType; }
    void SetCurrentDestinationPersistenceType(WXNuint16 value) { _currentDestinationPersistenceType = value; }
    WXNString& GetCurrentDestinationOtherPersistenceType() { return _currentDestinationOtherPersistenceType; }
    void SetCurrentDestinationOtherPersistenceType(const WXNString& value)
    {
        _currentDestinationOtherPersistenceType = value;
    }
    WXNuint16& GetCurrentDestinationProtocol() { return _currentDestinationProtocol; }
    void SetCurrentDestinationProtocol(WXNuint16 value) { _currentDestinationProtocol = value; }
    WXNString& GetCurrentDestinationOtherProtocol() { return _currentDestinationOtherProtocol; }
    void SetCurrentDestinationOtherProtocol(const WXNString& value) { _currentDestinationOtherProtocol = value; }

    WXNSmrPtr<IWexaValue>& GetSubscriptionFilter() { return _subscriptionFilter; }
    void SetSubscriptionFilter(const WXNSmrPtr<IWexaValue>& value) { _subscriptionFilter = value; }
    WXNSmrPtr<IWexaValue>& GetSubscriptionHandler() { return _subscriptionHandler; }
    void SetSubscriptionHandler(const WXNSmrPtr<IWexaValue>& value) { _subscriptionHandler = value; }
    WXNSmrPtr<IWexaValue>& GetCurrentMember() { return _currentMember; }
    void SetCurrentMember(const WXNSmrPtr<IWexaValue>& value) { _currentMember = value; }
    WXNSmrPtr<IWexaValue>& GetCurrentCollection() { return _currentCollection; }
    void SetCurrentCollection(const WXNSmrPtr<IWexaValue>& value) { _currentCollection = value; }

    WXNuint16 GetCurrentOnFatalErrorPolicy() const { return _currentOnFatalErrorPolicy; }
    void SetCurrentOnFatalErrorPolicy(WXNuint16 value) { _currentOnFatalErrorPolicy = value; }
    WXNString& GetCurrentOtherOnFatalErrorPolicy() { return _currentOtherOnFatalErrorPolicy; }
    void SetCurrentOtherOnFatalErrorPolicy(const WXNString& value) { _currentOtherOnFatalErrorPolicy = value; }
    WXNuint64 GetCurrentFailureTriggerTimeInterval() const { return _currentFailureTriggerTimeInterval; }
    void SetCurrentFailureTriggerTimeInterval(WXNuint64 value) { _currentFailureTriggerTimeInterval = value; }
    WXNuint16 GetCurrentSubscriptionState() const { return _currentSubscriptionState; }
    void SetCurrentSubscriptionState(WXNuint16 value) { _currentSubscriptionState = value; }
    WXNString& GetCurrentOtherSubscriptionState() { return _currentOtherSubscriptionState; }
    void SetCurrentOtherSubscriptionState(const WXNString& value) { _currentOtherSubscriptionState = value; }
    WXNdatetime& GetCurrentTimeOfLastStateChange() { return _currentTimeOfLastStateChange; }
    void SetCurrentTimeOfLastStateChange(const WXNdatetime& value) { _currentTimeOfLastStateChange = value; }
    WXNuint64 GetCurrentSubscriptionDuration() const { return _currentSubscriptionDuration; }
    void SetCurrentSubscriptionDuration(WXNuint64 value) { _currentSubscriptionDuration = value; }
    WXNdatetime& GetCurrentSubscriptionStartTime() { return _currentSubscriptionStartTime; }
    void SetCurrentSubscriptionStartTime(const WXNdatetime& value) { _currentSubscriptionStartTime = value; }
    WXNuint64 GetCurrentSubscriptionTimeRemaining() const { return _currentSubscriptionTimeRemaining; }
    void SetCurrentSubscriptionTimeRemaining(WXNuint64 value) { _currentSubscriptionTimeRemaining = value; }
    WXNuint16 GetCurrentRepeatNotificationPolicy() const { return _currentRepeatNotificationPolicy; }
    void SetCurrentRepeatNotificationPolicy(WXNuint16 value) { _currentRepeatNotificationPolicy = value; }
    WXNString& GetCurrentOtherRepeatNotificationPolicy() { return _currentOtherRepeatNotificationPolicy; }
    void SetCurrentOtherRepeatNotificationPolicy(const WXNString& value)
    {
        _currentOtherRepeatNotificationPolicy = value;
    }
    WXNuint64 GetCurrentRepeatNotificationInterval() const { return _currentRepeatNotificationInterval; }
    void SetCurrentRepeatNotificationInterval(WXNuint64 value) { _currentRepeatNotificationInterval = value; }
    WXNuint64 GetCurrentRepeatNotificationGap() const { return _currentRepeatNotificationGap; }
    void SetCurrentRepeatNotificationGap(WXNuint64 value) { _currentRepeatNotificationGap = value; }
    WXNuint16 GetCurrentRepeatNotificationCount() const { return _currentRepeatNotificationCount; }
    void SetCurrentRepeatNotificationCount(WXNuint16 value) { _currentRepeatNotificationCount = value; }
    bool GetCurrentAlertOnStateChange() const { return _currentAlertOnStateChange; }
    void SetCurrentAlertOnStateChange(const bool& value) { _currentAlertOnStateChange = value; }
    WXNString GetCurrentLastIndicationIdentifier() const { return _currentLastIndicationIdentifier; }
    void SetCurrentLastIndicationIdentifier(const WXNString& value) { _currentLastIndicationIdentifier = value; }
    WXNdatetime GetCurrentLastIndicationProductionDateTime() const
    {
        return _currentLastIndicationProductionDateTime;
    }
    void SetCurrentLastIndicationProductionDateTime(const WXNdatetime& value)
    {
        _currentLastIndicationProductionDateTime = value;
    }
    WXNString GetCurrentSubscriptionInfo() const { return _currentSubscriptionInfo; }
    void SetCurrentSubscriptionInfo(const WXNString& value) { _currentSubscriptionInfo = value; }

    bool GetIsSessionBased() const { return _isSessionBased; }
    void SetIsSessionBased(bool value) { _isSessionBased = value; }

    // A restored object served otherwise than its stored record holds (a
    // datetime no client can read, served as NULL): the record is not
    // written again.
    bool GetKeepsStoredRecord() const { return _keepsStoredRecord; }
    void SetKeepsStoredRecord(bool value) { _keepsStoredRecord = value; }

private:
    WXNString _currentNameSpace;
    WXNString _systemCreationClass;
    WXNString _systemName;
    WXNString _currentFilterName;
    WXNString _sourceNameSpace;
    ValueList _currentSourceNameSpaces;
    ValueList _currentTemplateVariable;
    bool _currentIndividualSubscriptionSupported;
    WXNString _currentFilterQuery;
    WXNString _currentQueryLanguage;
    WXNString _currentElementName;
    WXNString _currentDescription;
    WXNString _currentCaption;
    WXNString _currentInstanceID;
    WXNString _currentCollectionName;
    WXNString _currentDestination;
    WXNString _currentDestinationName;
    WXNuint16 _currentDestinationPersistenceType;
    WXNString _currentDestinationOtherPersistenceType;
    WXNuint16 _currentDestinationProtocol;
    WXNString _currentDestinationOtherProtocol;
    WXNSmrPtr<IWexaValue> _subscriptionFilter;
    WXNSmrPtr<IWexaValue> _subscriptionHandler;
    WXNSmrPtr<IWexaValue> _currentMember;
    WXNSmrPtr<IWexaValue> _currentCollection;
    WXNuint16 _currentOnFatalErrorPolicy;
    WXNString _currentOtherOnFatalErrorPolicy;
    WXNuint64 _currentFailureTriggerTimeInterval;
    WXNuint16 _currentSubscriptionState;
    WXNString _currentOtherSubscriptionState;
    WXNdatetime _currentTimeOfLastStateChange;
    WXNuint64 _currentSubscriptionDuration;
    WXNdatetime _currentSubscriptionStartTime;
    WXNuint64 _currentSubscriptionTimeRemaining;
    WXNuint16 _currentRepeatNotificationPolicy;
    WXNString _currentOtherRepeatNotificationPolicy;
    WXNuint64 _currentRepeatNotificationInterval;
    WXNuint64 _currentRepeatNotificationGap;
    WXNuint16 _currentRepeatNotificationCount;
    bool _currentAlertOnStateChange;
    WXNString _currentLastIndicationIdentifier;
    WXNdatetime _currentLastIndicationProductionDateTime;
    WXNString _currentSubscriptionInfo;
    bool _isSessionBased;
    bool _keepsStoredRecord;
};

}  // namespace isubp
}  // namespace qumo

#endif
