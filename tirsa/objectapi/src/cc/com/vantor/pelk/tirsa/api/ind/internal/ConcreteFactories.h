// The only implementations of the indication and definition factories.
// Private to the library; reached through getIndicationFactory and
// getDefFactory.
#ifndef COM_VANTOR_PELK_TIRSA_API_IND_INTERNAL_CONCRETEFACTORIES_H
#define COM_VANTOR_PELK_TIRSA_API_IND_INTERNAL_CONCRETEFACTORIES_H

#include "com/vantor/pelk/bexl/mt/CriticalSection.h"
#include "com/vantor/pelk/tirsa/api/SessionRef.h"
#include "com/vantor/pelk/tirsa/api/ind/IndicationFactory.h"

namespace com::vantor::pelk::tirsa::api::ind {

class ConcreteDefFactory : public DefFactory {
public:
    static const char* const CLASS_NAME;  // "ConcreteDefFactory"

    explicit ConcreteDefFactory(const ConstSessionRef& session);

    // Filled once per factory; a class the session learns later is not seen.
    const ClassDefVector& getClassDefs() const override;
    const StringVector& getClassNames() const override;
    const ClassDef& getCIM_IndicationSubscriptionClassDef() const override;
    const ClassDef& getCIM_IndicationFilterClassDef() const override;
    const ClassDef& getCIM_ListenerDestinationClassDef() const override;
    const ClassDef& getCIM_IndicationClassDef() const override;
    const ClassDef& getCIM_ManagedElementClassDef() const override;
    const ClassDef& getConcreteIndicationFilterClassDef() const override;
    const ClassDef& getConcreteListenerDestinationClassDef() const override;
    const QualifierDef& getWriteQualifierDef() const override;

protected:
    ~ConcreteDefFactory() override;

private:
    ConstSessionRef session;
    bexl::mt::CriticalSection lock;
    mutable ClassDefVector classDefs;
    mutable StringVector classNames;
};

class ConcreteIndFactory : public IndicationFactory {
public:
    static const char* const CLASS_NAME;  // "ConcreteIndFactory"

    explicit ConcreteIndFactory(const SessionRef& s);

    const ClassDefVector& getClassDefs() const override;
    const StringVector& getClassNames() const override;
    PropertySetRef createPropertySet(const IndicationNamedValueSet& indicationNamedValueSet,
                                     bool ignoreUnknownPropertyNames) const override;
    InstanceRef createInstance(const IndicationNamedValueSet& indicationNamedValueSet) const override;
    InstanceRef createInstance(ClassType classType, const PropertySet& properties) const override;
    InstanceRef createInstCreation(const InstanceRef& sourceInstance) const override;
    InstanceRef createInstCreation(const PropertySet& properties) const override;
    InstanceRef createInstModification(const InstanceRef& sourceInstance,
                                       const InstanceRef& previousInstance) const override;
    InstanceRef createInstModification(const PropertySet& properties) const override;
    InstanceRef createInstDeletion(const InstanceRef& sourceInstance) const override;
    InstanceRef createInstDeletion(const PropertySet& properties) const override;
    InstanceRef createAlert(const PropertySet& propSet) const override;
    InstanceRef copyIndication(const ConstInstanceRef& srcInd) const override;
    InstanceRef createFilter(const String& name, const String& query, const String& queryLanguage,
                             Boolean isExternallyControlled) const override;
    InstanceRef createFilter(const PropertySet& properties) const override;
    InstanceRef createListenerDestination(const String& name,
                                          const IndicationReceiverRef& callback) const override;
    InstanceRef createListenerDestination(const PropertySet& properties) const override;
    InstanceRef createSubscription(const InstanceRef& filter,
                                   const InstanceRef& destination) const override;
    InstanceRef createSubscription(const PropertySet& properties) const override;

protected:
    ~ConcreteIndFactory() override;

private:
    InstanceRef populated(const ClassDef& type, const PropertySet& properties) const;

    SessionRef session;
    DefFactoryRef defFactory;
};

}  // namespace com::vantor::pelk::tirsa::api::ind

#endif
