// com::vantor::pelk::tirsa::api::ind: the indication factory, which makes
// the object layer's concrete indications, filters, destinations and
// subscriptions of one session, and the definition factory, which hands out
// the class definitions indication work needs. getIndicationFactory and
// getDefFactory make a new factory per call; callers keep it only for the
// work at hand.
#ifndef COM_VANTOR_PELK_TIRSA_API_IND_INDICATIONFACTORY_H
#define COM_VANTOR_PELK_TIRSA_API_IND_INDICATIONFACTORY_H

#include <string>
#include <utility>
#include <vector>

#include "CI_AutoPtr_U.h"
#include "com/vantor/pelk/bexl/mem/RcoRef.h"
#include "com/vantor/pelk/bexl/mem/RefCntObject.h"
#include "com/vantor/pelk/tirsa/api/InstanceRef.h"
#include "com/vantor/pelk/tirsa/api/NamedValue.h"
#include "com/vantor/pelk/tirsa/api/ind/IndicationReceiver.h"

namespace com::vantor::pelk::tirsa::api {
class ClassDef;
class PropertySet;
class QualifierDef;
class SessionRef;
class ConstSessionRef;
}  // namespace com::vantor::pelk::tirsa::api

namespace com::vantor::pelk::tirsa::api::ind {

extern const char* const NAMESPACE_NAME;  // "com.vantor.pelk.tirsa.api.ind"

namespace internal {
extern const char* const NAMESPACE_NAME;  // "com.vantor.pelk.tirsa.api.ind"
}

// Index into the factories' class tables.
enum ClassType {
    ClassType_IndicationFilter = 0,
    ClassType_Min = 0,
    ClassType_Unknown = 0,
    ClassType_Subscription_Min = 0,
    ClassType_ListenerDestination = 1,
    ClassType_IndicationSubscription = 2,
    ClassType_FilterCollectionSubscription = 3,
    ClassType_FilterCollection = 4,
    ClassType_MemberOfCollection = 5,
    ClassType_Subscription_Max = 5,
    ClassType_Indications_Min = 5,
    ClassType_AlertIndication = 6,
    ClassType_InstModification = 7,
    ClassType_InstCreation = 8,
    ClassType_InstDeletion = 9,
    ClassType_Indications_Max = 9,
    ClassType_Max = 10  // a count, not a class
};

typedef std::pair<ClassType, CI_AutoPtr_U<NamedValueSet> > IndicationNamedValueSet;
typedef std::vector<const ClassDef*> ClassDefVector;
typedef std::vector<std::string> StringVector;
typedef CI_AutoPtr_U<PropertySet> PropertySetRef;
typedef std::string String;
typedef bool Boolean;

class IndicationFactory : public bexl::mem::RefCntObject {
public:
    static const char* const CLASS_NAME;  // "IndicationFactory"

    virtual const ClassDefVector& getClassDefs() const = 0;
    virtual const StringVector& getClassNames() const = 0;
    virtual PropertySetRef createPropertySet(const IndicationNamedValueSet& indicationNamedValueSet,
                                             bool ignoreUnknownPropertyNames) const = 0;
    virtual InstanceRef createInstance(const IndicationNamedValueSet& indicationNamedValueSet) const = 0;
    virtual InstanceRef createInstance(ClassType classType, const PropertySet& properties) const = 0;
    virtual InstanceRef createInstCreation(const InstanceRef& sourceInstance) const = 0;
    virtual InstanceRef createInstCreation(const PropertySet& properties) const = 0;
    virtual InstanceRef createInstModification(const InstanceRef& sourceInstance,
                                               const InstanceRef& previousInstance) const = 0;
    virtual InstanceRef createInstModification(const PropertySet& properties) const = 0;
    virtual InstanceRef createInstDeletion(const InstanceRef& sourceInstance) const = 0;
    virtual InstanceRef createInstDeletion(const PropertySet& properties) const = 0;
    virtual InstanceRef createAlert(const PropertySet& propSet) const = 0;
    virtual InstanceRef copyIndication(const ConstInstanceRef& srcInd) const = 0;
    virtual InstanceRef createFilter(const String& name, const String& query,
                                     const String& queryLanguage,
                                     Boolean isExternallyControlled) const = 0;
    virtual InstanceRef createFilter(const PropertySet& properties) const = 0;
    virtual InstanceRef createListenerDestination(const String& name,
                                                  const IndicationReceiverRef& callback) const = 0;
    virtual InstanceRef createListenerDestination(const PropertySet& properties) const = 0;
    virtual InstanceRef createSubscription(const InstanceRef& filter,
                                           const InstanceRef& destination) const = 0;
    virtual InstanceRef createSubscription(const PropertySet& properties) const = 0;

protected:
    IndicationFactory() = default;
    ~IndicationFactory() override;
};

class DefFactory : public bexl::mem::RefCntObject {
public:
    static const char* const CLASS_NAME;  // "DefFactory"

    virtual const ClassDefVector& getClassDefs() const = 0;
    virtual const StringVector& getClassNames() const = 0;
    virtual const ClassDef& getCIM_IndicationSubscriptionClassDef() const = 0;
    virtual const ClassDef& getCIM_IndicationFilterClassDef() const = 0;
    virtual const ClassDef& getCIM_ListenerDestinationClassDef() const = 0;
    virtual const ClassDef& getCIM_IndicationClassDef() const = 0;
    virtual const ClassDef& getCIM_ManagedElementClassDef() const = 0;
    virtual const ClassDef& getConcreteIndicationFilterClassDef() const = 0;
    virtual const ClassDef& getConcreteListenerDestinationClassDef() const = 0;
    virtual const QualifierDef& getWriteQualifierDef() const = 0;

protected:
    DefFactory() = default;
    ~DefFactory() override;
};

typedef bexl::mem::ConstRcoRef<IndicationFactory> IndicationFactoryRef;
typedef bexl::mem::ConstRcoRef<DefFactory> DefFactoryRef;

// A new factory bound to the session on every call.
IndicationFactoryRef getIndicationFactory(const SessionRef& session);
DefFactoryRef getDefFactory(const ConstSessionRef& session);

}  // namespace com::vantor::pelk::tirsa::api::ind

#endif
