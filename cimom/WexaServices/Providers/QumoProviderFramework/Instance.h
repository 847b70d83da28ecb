// qumo::pf::Instance: the base of every instance a framework provider
// serves. Derived classes (one per CIM class) override the property,
// method, refresh, association and clean-up hooks. The base keeps the
// object path, the stamp of the last refresh pass that confirmed it, its
// owning instance manager and the legacy change observers; it raises the
// change indications of the instance (_fireIndications).
//
// Lives behind WXNSmrPtr<Instance>; never copied. No lock: refresh passes
// and requests that touch one instance are serialised by their caller.
#ifndef QUMO_PF_INSTANCE_H
#define QUMO_PF_INSTANCE_H

#include <cstddef>
#include <ctime>

#include "CNotificationSubscription.h"
#include "IWexaActualParameter.h"
#include "IWexaIndication.h"
#include "IWexaInstanceName.h"
#include "IWexaObject.h"
#include "IWexaSubscriber.h"
#include "IWexaSubscriptionFilter.h"
#include "IWexaTransaction.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

namespace qumo {
namespace pf {

class Context;
class InstanceManager;

class Instance : public IWexaObject {
public:
    explicit Instance(InstanceManager& owner);
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;
    ~Instance() override;

    const WXNString& getClassName() const override;
    const WXNInstanceName getInstanceName() const override;
    size_t getNumberOfProperties(bool includeBaseclass = false) const override;
    WXNProperty getPropertyAt(size_t position, bool includeBaseclass = false) override;
    WXNProperty getPropertyByName(const WXNString& name, bool includeBaseclass = false) override;
    using IWexaObject::executeMethod;
    // Only IndicationChange is recorded; other types answer true and do
    // nothing.
    bool registerObserver(WXNSmrPtr<IWexaSubscriber> subscriber,
                          IWexaIndication::IndicationType type,
                          WXNSmrPtr<IWexaSubscriptionFilter> filter) override;
    // False when the subscriber has no subscription here.
    bool deregisterObserver(WXNSmrPtr<IWexaSubscriber> subscriber,
                            IWexaIndication::IndicationType type,
                            WXNSmrPtr<IWexaSubscriptionFilter> filter) override;

    // The form the framework provider calls; null by default.
    virtual WXNValue executeMethod(const WXNString& method, WXNParameterList inParameters,
                                   WXNParameterList& outParameters, const WXNTransaction& txn);
    // A derived update sets the update stamp to the context's time stamp
    // and ends with _fireIndications of the changed property names.
    virtual void update(Context* context);
    virtual void updateInstance(Context* context);
    // A new empty list by default; handled is left as it was.
    virtual WXNObjectList associators(const WXNString& assocClass, const WXNString& resultClass,
                                      bool& handled, Context* context);
    virtual void destroy();
    virtual void destroy(const WXNString& reason);
    virtual void associate(const WXNString& assocClassName,
                           WXNSmrPtr<Instance> associationInstance);
    virtual void disAssociate(const WXNString& assocClassName,
                              WXNSmrPtr<Instance> associationInstance);
    virtual void prune(time_t stamp);
    virtual InstanceManager& getInstanceManager() const;

    void setInstanceName(const WXNInstanceName& name) { _instanceName = name; }
    time_t getUpdateStamp() const { return _objectUpdateStamp; }
    void setUpdateStamp(time_t stamp) { _objectUpdateStamp = stamp; }

    // The registered shared pointer of this instance, or null.
    WXNSmrPtr<Instance> getSmartThis() const;

    // Compares object paths (IWexaInstanceName::operator==); a null path
    // raises the null-pointer exception.
    bool operator==(const IWexaObject& rhs) const;

    // Raises the SMI-S modification indication (when subscribed) and the
    // legacy indications of the observers that want this change. Always
    // true; a failure is logged and rethrown.
    bool _fireIndications(IWexaIndication::IndicationType type,
                          const WXNValSlist<WXNString>& changedItems,
                          const WXNObject& previousInstance);

private:
    WXNSmrPtr<CNotificationSubscription> findSubscription(
        const WXNSmrPtr<IWexaSubscriber>& subscriber) const;
    void fireLegacyIndications(IWexaIndication::IndicationType type,
                               const WXNValSlist<WXNString>& changedItems,
                               const WXNObject& source);

    WXNValSlist<WXNSmrPtr<CNotificationSubscription> > _notificationSubscriptions;
    time_t _objectUpdateStamp;
    WXNInstanceName _instanceName;
    WXNString _className;
    InstanceManager& _instanceManager;
};

}  // namespace pf
}  // namespace qumo

#endif
