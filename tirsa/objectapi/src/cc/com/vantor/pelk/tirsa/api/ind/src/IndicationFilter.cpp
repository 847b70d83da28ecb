#include "com/vantor/pelk/tirsa/api/ind/IndicationFilter.h"

#include <exception>

#include "IndLog.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/tirsa/api/CIM_Indication.h"
#include "com/vantor/pelk/tirsa/api/CIM_IndicationSubscription.h"
#include "com/vantor/pelk/tirsa/api/CIM_ListenerDestination.h"
#include "com/vantor/pelk/tirsa/api/CIM_System.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/QualifierDefs.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/api/core/ApiClassRegistrar.h"
#include "com/vantor/pelk/tirsa/api/core/Namespaces.h"
#include "com/vantor/pelk/tirsa/api/filt/QueryFilter.h"
#include "com/vantor/pelk/tirsa/api/ind/IndicationFactory.h"
#include "com/vantor/pelk/tirsa/api/ind/internal/SubscriptionEnds.h"
#include "com/vantor/pelk/tirsa/api/meta/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/meta/Iterators.h"
#include "com/vantor/pelk/tirsa/api/meta/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/meta/Qualifier.h"

namespace com::vantor::pelk::tirsa::api::ind {

using bexl::sys::StackTrack;

const char* const IndicationFilter::CLASS_NAME = "IndicationFilter";

namespace {

const internal::EndRoles FILTER_ROLES = {"Filter", "Handler"};

InstanceRef new_IndicationFilter_instance(const SessionRef& session, const ClassDef&,
                                          const PropertySet& keyProps, const PropertySet&)
{
    return InstanceRef(new IndicationFilter(session, keyProps));
}

void get_IndicationFilter_instances(InstanceCollector& out, const SessionRef& session,
                                    const ClassDef&, const PropertySet& constraints)
{
    internal::collectEnds(out, session, IndicationFilter::classDef(), "Filter", constraints);
}

// Override and Write ahead of the qualifiers of the superclass's property.
struct OverridingString {
    explicit OverridingString(const char* name, const meta::PropertyDef* successor)
        : override(getOverrideQualifierDef(), Value(name, Type::TYPE_STRING)),
          write(getWriteQualifierDef(), Value(true, Type::TYPE_BOOLEAN)),
          def(name, Type::TYPE_STRING, quals(name), successor, nullptr, Value(Type::TYPE_STRING))
    {
    }
    CI_AutoPtr_U<ConstQualifierIterator>& quals(const char* name)
    {
        auto* chain = new meta::QualifierVectorIterator();
        chainRef = CI_AutoPtr_U<ConstQualifierIterator>(chain);
        chain->getVector().push_back(&override);
        chain->getVector().push_back(&write);
        CI_AutoPtr_U<ConstQualifierIterator> inherited =
            VANTOR_IndicationFilter::classDef().getProperty(name, false).getQualifiers();
        while (inherited->hasNext())
            chain->getVector().push_back(&inherited->next());
        chain->setBegin();
        return chainRef;
    }

    const Qualifier override;
    const Qualifier write;
    CI_AutoPtr_U<ConstQualifierIterator> chainRef;
    const meta::PropertyDef def;
};

struct FilterDefs {
    FilterDefs()
        : external("VantorIsExternallyControlled", Type::TYPE_BOOLEAN,
                   static_cast<const meta::Qualifier*>(nullptr), nullptr, nullptr,
                   Value(Type::TYPE_BOOLEAN)),
          query("Query", &external), language("QueryLanguage", &query.def),
          cls(&VANTOR_IndicationFilter::classDef(),
              core::tirsaMofNamespace() + IndicationFilter::CLASS_NAME, nullptr, &language.def,
              nullptr, &get_IndicationFilter_instances, &core::defaultNamespace,
              &new_IndicationFilter_instance, nullptr, 0)
    {
    }
    const meta::PropertyDef external;
    OverridingString query;
    OverridingString language;
    const meta::ClassDef cls;
};

const core::ApiClassRegistrar IndicationFilter_CLASS_REGISTRAR(&IndicationFilter::classDef);

}  // namespace

const ClassDef& IndicationFilter::classDef()
{
    static const FilterDefs defs;
    return defs.cls;
}

IndicationFilter::IndicationFilter(SessionRef session, const std::string& name,
                                   const bexl::mem::ConstRcoRef<CIM_System>& system,
                                   bool isExternallyControlled)
    : InstanceOps(session)
{
    StackTrack mark("IndicationFilter()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    for (const auto& key : internal::endKeys(session, system, classDef().getName(), name))
        privilegedSetProperty(key.first, key.second);
    privilegedSetProperty("VantorIsExternallyControlled",
                          Value(isExternallyControlled, Type::TYPE_BOOLEAN));
}

IndicationFilter::IndicationFilter(SessionRef session, const PropertySet& keys)
    : InstanceOps(session)
{
    StackTrack mark("IndicationFilter()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    setKeyProperties(keys);
}

IndicationFilter::~IndicationFilter() {}

const ClassDef& IndicationFilter::getClass() const
{
    return classDef();
}

void IndicationFilter::privilegedPopulate() {}

bool IndicationFilter::selected(const bexl::mem::ConstRcoRef<CIM_Indication>& indication) const
{
    if (!hasQueryLanguage() || !hasQuery())
        return true;
    try {
        filt::FilterFactory::FilterFactoryRef factory =
            filt::FilterFactory::getInstance(getQueryLanguage());
        if (!factory)
            return false;
        filt::FilterFactory::ConstQueryFilterRef compiled =
            factory->getFilter(getQuery(), *getSession());
        if (!compiled)
            return false;
        return bool(compiled->evaluate(ConstInstanceRef(indication)));
    } catch (const std::exception& e) {
        indLog(bexl::log::Severity_WARNING, __FILE__, __LINE__, [&](std::ostream& os) {
            os << "Exception caught while filtering indication:\n\t" << e.what();
        });
        return false;
    }
}

CI_AutoPtr_U<InstanceIterator> IndicationFilter::references(const ClassDef& remoteClass,
                                                            const ClassDef& resultClass,
                                                            const std::string& roleName,
                                                            const PropertySet& constraints) const
{
    return internal::walkSubscriptions(*this, FILTER_ROLES, CIM_ListenerDestination::classDef(),
                                       resultClass, remoteClass, roleName, "", constraints, false);
}

CI_AutoPtr_U<InstanceIterator> IndicationFilter::references(const ClassDef&,
                                                            const std::string& roleName) const
{
    StackTrack mark("references()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    return references(CIM_ListenerDestination::classDef(), CIM_IndicationSubscription::classDef(),
                      roleName, PropertySet());
}

CI_AutoPtr_U<InstanceIterator> IndicationFilter::references() const
{
    return references(classDef(), "");
}

CI_AutoPtr_U<InstanceIterator> IndicationFilter::associators(const ClassDef& assocClass,
                                                             const ClassDef& resultClass,
                                                             const std::string& roleName,
                                                             const std::string& resultRoleName,
                                                             const PropertySet& constraints) const
{
    return internal::walkSubscriptions(*this, FILTER_ROLES, CIM_ListenerDestination::classDef(),
                                       assocClass, resultClass, roleName, resultRoleName,
                                       constraints, true);
}

CI_AutoPtr_U<InstanceIterator> IndicationFilter::associators(const ClassDef& assocClass,
                                                             const std::string& roleName,
                                                             const std::string& resultRoleName) const
{
    StackTrack mark("associators()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    return associators(assocClass, CIM_ListenerDestination::classDef(), roleName, resultRoleName,
                       PropertySet());
}

CI_AutoPtr_U<InstanceIterator> IndicationFilter::associators() const
{
    return associators(CIM_IndicationSubscription::classDef(), "", "");
}

}  // namespace com::vantor::pelk::tirsa::api::ind

template class com::vantor::pelk::bexl::mem::ConstRcoRef<com::vantor::pelk::tirsa::api::ind::IndicationFilter>;
template class com::vantor::pelk::bexl::mem::RcoRef<com::vantor::pelk::tirsa::api::ind::IndicationFilter>;
