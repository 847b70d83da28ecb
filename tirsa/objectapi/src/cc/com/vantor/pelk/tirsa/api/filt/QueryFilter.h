// A compiled query: the from filter (which classes), an optional predicate
// and the select filter (the projection); and the registry of filter
// factories by query language. Filters are built once by a factory and
// never change, so one filter may be evaluated by several threads at once.
#ifndef COM_VANTOR_PELK_TIRSA_API_FILT_QUERYFILTER_H
#define COM_VANTOR_PELK_TIRSA_API_FILT_QUERYFILTER_H

#include "com/vantor/pelk/tirsa/api/filt/ValueExpressions.h"

namespace com::vantor::pelk::tirsa::api::filt {

class SelectFilter : public bexl::mem::RefCntObject {
public:
    static const char* const CLASS_NAME;              // "SelectFilter"
    static const char* const WILDCARD_PROPERTY_NAME;  // "*"
    typedef std::vector<ConstAliasedPropertyRef> SelectList;

    explicit SelectFilter(SelectList selectList);
    SelectFilter(const SelectFilter&) = delete;
    SelectFilter& operator=(const SelectFilter&) = delete;

    // The instance itself for an empty list, else a new instance of its
    // class holding the selected properties, its keys and, for an
    // indication, its identifier and time.
    ConstInstanceRef evaluate(const ConstInstanceRef& instance) const;
    const SelectList& getSelectList() const { return selectList; }
    static ConstAliasedPropertyRef getWildcardProperty(const ConstPropertyScopeRef& alias);
    // "Could not obtain property name" for anything but a plain or
    // embedded property.
    static const String& getPropertyName(const PropertyValue& expression);

protected:
    ~SelectFilter() override = default;

private:
    const SelectList selectList;
};
typedef bexl::mem::ConstRcoRef<SelectFilter> ConstSelectFilterRef;

class FromFilter : public bexl::mem::RefCntObject {
public:
    static const char* const CLASS_NAME;  // "FromFilter"
    typedef std::vector<ConstAliasRef> AliasVector;

    explicit FromFilter(AliasVector fromSpecifiers);
    FromFilter(const FromFilter&) = delete;
    FromFilter& operator=(const FromFilter&) = delete;
    bool evaluate(const ConstInstanceRef& instance) const;
    const AliasVector& getFromSpecifiers() const { return fromSpecifiers; }

protected:
    ~FromFilter() override = default;

private:
    const AliasVector fromSpecifiers;
};
typedef bexl::mem::ConstRcoRef<FromFilter> ConstFromFilterRef;

class QueryFilter : public bexl::mem::RefCntObject {
public:
    static const char* const CLASS_NAME;  // "QueryFilter"

    QueryFilter(const QueryFilter&) = delete;
    QueryFilter& operator=(const QueryFilter&) = delete;

    // Null when the instance is rejected, else the projected instance.
    ConstInstanceRef evaluate(const ConstInstanceRef& instance) const;
    virtual String getQuery() const = 0;
    virtual String getQueryLanguage() const = 0;

    bool hasSelectFilter() const { return !!selectFilter; }
    const ConstSelectFilterRef& getSelectFilter() const { return selectFilter; }
    bool hasFromFilter() const { return !!fromFilter; }
    const ConstFromFilterRef& getFromFilter() const { return fromFilter; }
    bool hasPredicate() const { return !!predicate; }
    const ConstBooleanExpressionRef& getPredicate() const { return predicate; }

protected:
    QueryFilter() = default;
    ~QueryFilter() override = default;

    ConstSelectFilterRef selectFilter;
    ConstFromFilterRef fromFilter;
    ConstBooleanExpressionRef predicate;
};

class FilterFactory : public virtual bexl::mem::RefCntObject {
public:
    static const char* const CLASS_NAME;  // "FilterFactory"
    typedef bexl::mem::RcoRef<FilterFactory> FilterFactoryRef;
    typedef bexl::mem::ConstRcoRef<QueryFilter> ConstQueryFilterRef;

    // One entry of the registry, a static object of the library that
    // provides a factory; never unlinked.
    class Registrar {
    public:
        typedef FilterFactoryRef (*Factory)(const String& language);
        explicit Registrar(Factory factory);
        Registrar(const Registrar&) = delete;
        Registrar& operator=(const Registrar&) = delete;

    private:
        friend class FilterFactory;
        const Factory factory;
        const Registrar* initNext;
    };

    FilterFactory(const FilterFactory&) = delete;
    FilterFactory& operator=(const FilterFactory&) = delete;

    // The factory of the newest registrar that serves the language;
    // "No filter factory available for X query language." otherwise.
    static FilterFactoryRef getInstance(const String& language);
    virtual ConstQueryFilterRef getFilter(const String& query, const Session& session) = 0;

protected:
    FilterFactory() = default;
    ~FilterFactory() override = default;

private:
    static const Registrar*& initList();
};

}  // namespace com::vantor::pelk::tirsa::api::filt

#endif
