// The query, select and from filters and the registry of filter factories.
#include "com/vantor/pelk/tirsa/api/filt/QueryFilter.h"

#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/bexl/type/StringOps.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/SessionRef.h"
#include "com/vantor/pelk/tirsa/api/ind/InstPopulator.h"

namespace com::vantor::pelk::tirsa::api::filt {

using bexl::sys::StackTrack;
using bexl::type::StringOps;

const char* const QueryFilter::CLASS_NAME = "QueryFilter";
const char* const SelectFilter::CLASS_NAME = "SelectFilter";
const char* const SelectFilter::WILDCARD_PROPERTY_NAME = "*";
const char* const FromFilter::CLASS_NAME = "FromFilter";
const char* const FilterFactory::CLASS_NAME = "FilterFactory";

namespace {
const char* const INDICATION_ID = "IndicationIdentifier";
const char* const INDICATION_TIME = "IndicationTime";

[[noreturn]] void throwNoName()
{
    StackTrack mark("getPropertyName()", SelectFilter::CLASS_NAME, NAMESPACE_NAME, __LINE__);
    throw Exception(0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_FAILED, 0, 0,
                    "Could not obtain property name");
}

// The expression a select item names: the one inside a scope.
const PropertyValue& itemExpression(const AliasedProperty& item)
{
    const PropertyValue* e = item.getProperty().get();
    if (const ScopedProperty* scoped = dynamic_cast<const ScopedProperty*>(e))
        e = scoped->getProperty().get();
    return *e;
}
}  // namespace

// ---- query filter

ConstInstanceRef QueryFilter::evaluate(const ConstInstanceRef& instance) const
{
    StackTrack mark("evaluate()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    if (!fromFilter->evaluate(instance))
        return ConstInstanceRef();
    if (predicate && !predicate->evaluate(instance))
        return ConstInstanceRef();
    return selectFilter->evaluate(instance);
}

// ---- select filter

SelectFilter::SelectFilter(SelectList list) : selectList(std::move(list)) {}

const String& SelectFilter::getPropertyName(const PropertyValue& expression)
{
    const SimpleProperty* simple = dynamic_cast<const SimpleProperty*>(&expression);
    if (simple == nullptr || simple->getPropertyName().empty())
        throwNoName();
    return simple->getPropertyName();
}

ConstInstanceRef SelectFilter::evaluate(const ConstInstanceRef& instance) const
{
    StackTrack mark("evaluate()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    if (selectList.empty())
        return instance;
    PropertySet filtered;
    CI_AutoPtr_U<ConstPropertyIterator> all = instance->getProperties(false);
    while (all->hasNext()) {
        const Property& p = all->next();
        for (const ConstAliasedPropertyRef& item : selectList) {
            const String& name = getPropertyName(itemExpression(*item));
            if (name == WILDCARD_PROPERTY_NAME || StringOps::compareIgnoreCase(p.getName(), name) == 0) {
                filtered.insert(p.getDefinition()) = p.getValue();
                break;
            }
        }
    }
    if (instance->isIndication())
        for (const char* name : {INDICATION_ID, INDICATION_TIME})
            if (!filtered.contains(name))
                filtered.add(*instance->getProperty(name));
    const ClassDef& cls = instance->getClass();
    CI_AutoPtr_U<ConstPropertyDefIterator> keys = cls.getKeyProperties();
    while (keys->hasNext()) {
        const String& name = keys->next().getName();
        if (filtered.contains(name))
            continue;
        const FoundProperty key = instance->findProperty(name);
        if (key == nullptr) {
            mark.currentLine(__LINE__);
            throwInvalid("Input instance argument must contain all the key properties");
        }
        filtered.add(*key);
    }
    return ConstInstanceRef(
        ind::InstPopulator::createPopulated(instance->getSession(), cls, filtered,
                                            PropertySet::EMPTY, false));
}

ConstAliasedPropertyRef SelectFilter::getWildcardProperty(const ConstPropertyScopeRef& alias)
{
    static const ConstPropertyValueRef wildcard(new SimpleProperty(WILDCARD_PROPERTY_NAME));
    return ConstAliasedPropertyRef(new AliasedProperty(alias, wildcard));
}

// ---- from filter

FromFilter::FromFilter(AliasVector specifiers) : fromSpecifiers(std::move(specifiers)) {}

bool FromFilter::evaluate(const ConstInstanceRef& instance) const
{
    for (const ConstAliasRef& alias : fromSpecifiers)
        if (alias->evaluate(instance))
            return true;
    return false;
}

// ---- registry

const FilterFactory::Registrar*& FilterFactory::initList()
{
    static const Registrar* head = nullptr;
    return head;
}

FilterFactory::Registrar::Registrar(Factory f) : factory(f), initNext(initList())
{
    initList() = this;
}

FilterFactory::FilterFactoryRef FilterFactory::getInstance(const String& language)
{
    StackTrack mark("getInstance()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    for (const Registrar* r = initList(); r != nullptr; r = r->initNext) {
        FilterFactoryRef found = r->factory(language);
        if (found)
            return found;
    }
    mark.currentLine(__LINE__);
    throw Exception(0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_QUERY_INVALID_LANGUAGE, 0, 0,
                    "No filter factory available for " + language + " query language.");
}

}  // namespace com::vantor::pelk::tirsa::api::filt
