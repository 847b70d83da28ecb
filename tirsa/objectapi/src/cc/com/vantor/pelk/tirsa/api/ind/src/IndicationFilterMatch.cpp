#include "com/vantor/pelk/tirsa/api/ind/IndicationFilterMatch.h"

#include <exception>

#include "com/vantor/pelk/bexl/log/Header.h"
#include "com/vantor/pelk/bexl/log/Module.h"
#include "com/vantor/pelk/bexl/type/StringOps.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/api/CIM_System.h"
#include "com/vantor/pelk/tirsa/api/filt/cql/CqlFilterFactory.h"
#include "com/vantor/pelk/tirsa/api/ind/IndicationFilter.h"
#include "com/vantor/pelk/tirsa/api/ind/internal/SubscriptionEnds.h"

namespace com::vantor::pelk::tirsa::api::ind {

using bexl::type::StringOps;
namespace bl = bexl::log;

const char* const IndicationFilterMatch::CLASS_NAME = "IndicationFilterMatch";
const char* const IndicationFilterMatch::pn_SubscriptionState = "SubscriptionState";
const char* const IndicationFilterMatch::pn_Handler = "Handler";
const char* const IndicationFilterMatch::pn_Filter = "Filter";
const char* const IndicationFilterMatch::pn_Query = "Query";
const char* const IndicationFilterMatch::pn_QueryLanguage = "QueryLanguage";
const uint32_t IndicationFilterMatch::errorCodesFatalDefault = 0x410c;

namespace {

// Always logged at ERROR.
const uint32_t errorCodesError = 0x103c72;
const uint32_t NO_MATCH_BITS = 0x0F000000;

int lowestBit(uint32_t bits)
{
    int n = 0;
    while (bits != 0 && (bits & 1u) == 0) {
        bits >>= 1;
        ++n;
    }
    return n;
}

}  // namespace

IndicationFilterMatch::IndicationFilterMatch(const SessionRef& s, const InstanceRef& in)
    : defFactory(getDefFactory(s)), classDefs(defFactory->getClassDefs()),
      classNames(defFactory->getClassNames()), indicationIn(in), session(s),
      indicationNamedValueSet(ClassType_Unknown, CI_AutoPtr_U<NamedValueSet>(new NamedValueSet(true))),
      errorCode(0), errorCodes(0), errorCodesFatal(0), satisfied(false), processed(false)
{
    init();
}

IndicationFilterMatch::IndicationFilterMatch(const SessionRef& s, const IndicationNamedValueSet& pair)
    : defFactory(getDefFactory(s)), classDefs(defFactory->getClassDefs()),
      classNames(defFactory->getClassNames()), session(s), indicationNamedValueSet(pair),
      indicationFactory(getIndicationFactory(s)), errorCode(0), errorCodes(0), errorCodesFatal(0),
      satisfied(false), processed(false)
{
    init();
}

IndicationFilterMatch::~IndicationFilterMatch() {}

void IndicationFilterMatch::init()
{
    setErrorCodesFatal(errorCodesFatal | Error_NotFound_ClassType, true);
    if (!session)
        handleError(Error_Null_Session, "Null Session", nullptr);
    if (classDefs[ClassType_IndicationFilter] == nullptr)
        handleError(Error_NotFound_ClassType_IndicationFilter,
                    "Class Not found in session: " + classNames[ClassType_IndicationFilter], nullptr);
    if (indicationIn)
        return;
    const String msg = String("Cannot create the indication with given class type and values. ")
                       + "classType: " + std::to_string(indicationNamedValueSet.first);
    errorCode = Error_Reset;
    try {
        setIndicationIn();
    } catch (const Exception& e) {
        handleError(Error_Null_IndicationIn, msg, &e);
    } catch (...) {
        handleError(Error_Null_IndicationIn, msg, nullptr);
    }
    if (!indicationIn)
        handleError(Error_Null_IndicationIn, msg, nullptr);
}

String IndicationFilterMatch::getQueryLanguageDefault()
{
    return filt::cql::CqlQueryFilter::QUERY_LANGUAGE;
}

IndicationFilterMatch& IndicationFilterMatch::setIndicationFactory(const IndicationFactoryRef& f)
{
    if (f)
        indicationFactory = f;
    return *this;
}

void IndicationFilterMatch::setErrorCodesFatal(uint32_t errors, bool on)
{
    if (on)
        errorCodesFatal |= errors & 0xfffffffau;
    else
        errorCodesFatal &= ~(errors & 0xffffbef3u);
}

IndicationFilterMatch& IndicationFilterMatch::addFilter(const InstanceRef& f)
{
    if (f)
        filters.push_back(f);
    return *this;
}

IndicationFilterMatch& IndicationFilterMatch::addFilter(const String& q, const String& lang)
{
    NamedValueSet* values = new NamedValueSet(true);
    IndicationNamedValueSet pair(ClassType_IndicationFilter, CI_AutoPtr_U<NamedValueSet>(values));
    // The filter class needs its four keys to make an instance.
    for (const auto& key : internal::endKeys(session, bexl::mem::ConstRcoRef<CIM_System>(),
                                             IndicationFilter::classDef().getName(),
                                             "IndicationFilterMatch-" + std::to_string(filters.size())))
        values->add(key.first, key.second, false);
    values->add(pn_Query, Value(q, Type::TYPE_STRING), false);
    values->add(pn_QueryLanguage, Value(lang.empty() ? getQueryLanguageDefault() : lang, Type::TYPE_STRING),
                false);
    return addFilter(indicationFactory->createInstance(pair));
}

IndicationFilterMatch& IndicationFilterMatch::addFilters(const InstanceVector& in)
{
    for (const InstanceRef& f : in)
        addFilter(f);
    return *this;
}

IndicationFilterMatch& IndicationFilterMatch::addFilters(CI_AutoPtr_U<InstanceIterator> in)
{
    if (in.get() == nullptr)
        return *this;
    while (in->hasNext())
        addFilter(in->next());
    return *this;
}

void IndicationFilterMatch::clearFilters()
{
    filters.clear();
    processed = false;
    satisfied = false;
    errorCode = Error_Reset;
    errorCodes = Error_None;
}

void IndicationFilterMatch::handleError(ErrorCode error, const String& msg, const Exception* e)
{
    if (error == Error_Reset)
        error = Error_None;
    errorCode |= error;
    if (error == Error_None)
        return;
    errorCodes |= error;
    errorCode &= ~uint32_t(Error_None);
    String line = "Code: " + std::to_string(lowestBit(error)) + ", Message: "
                  + (msg.empty() ? String("<Unknown error>") : msg)
                  + ", Query: " + (query.empty() ? String("<Unknown query>") : query)
                  + ", Filter: " + (filter ? filter->instanceName() : String("<Unknown filter>"));
    if (e != nullptr && *e->detail() != '\0')
        line += String(", Exception: ") + e->detail();
    const bool fatal = (errorCodesFatal & error) != 0;
    const bl::Severity severity = fatal || (errorCodesError & error) != 0 ? bl::Severity_ERROR
                                                                         : bl::Severity_TRACE;
    bl::Module& module = bexl::com_vantor_pelk_bexl_log_module;
    if (module.isSeveritySatisfied(severity)) {
        bl::Header record(severity, __FILE__, __LINE__);
        record.os() << line;
        module += record;
    }
    if (!fatal)
        return;
    if (e != nullptr)
        throw;
    throw Exception(error, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_FAILED, 0, 0, line);
}

bool IndicationFilterMatch::isSatisfied()
{
    if (processed)
        return satisfied;
    processed = true;
    errorCode = Error_Reset;
    errorCodes = Error_None;
    {
        const String msg = "No filters found/given to match against";
        if (filters.empty()) {
            errorCode = Error_Reset;
            try {
                setFilters();
            } catch (const Exception& e) {
                handleError(Error_NoMatch_Instances, msg, &e);
                return satisfied;
            } catch (...) {
                handleError(Error_NoMatch_Instances, msg, nullptr);
                return satisfied;
            }
            if (filters.empty()) {
                handleError(Error_NoMatch_Instances, msg, nullptr);
                return satisfied;
            }
        }
    }
    const String msg = "Unknown error while calling handleInstances";
    errorCode = Error_Reset;
    try {
        handleInstances();
    } catch (const Exception& e) {
        handleError(Error_Exception_Exception, msg, &e);
        return satisfied;
    } catch (...) {
        handleError(Error_Exception_Unknown, msg, nullptr);
        return satisfied;
    }
    if ((errorCode & Error_None) != 0) {
        errorCodes &= ~NO_MATCH_BITS;
        errorCode = Error_None;
        satisfied = true;
    }
    return satisfied;
}

void IndicationFilterMatch::setIndicationIn()
{
    indicationIn = indicationFactory->createInstance(indicationNamedValueSet);
    errorCode = Error_None;
}

void IndicationFilterMatch::setIndicationOut()
{
    indicationOut = InstanceRef::unconst(queryParser->evaluate(indicationIn));
    errorCode = Error_None;
}

void IndicationFilterMatch::setQueryLanguage()
{
    const FoundProperty p = filter->findProperty(pn_QueryLanguage);
    if (p != nullptr && !p->getValue().isNull()) {
        queryLanguage = p->getValue().getString();
        if (StringOps::compareIgnoreCase(queryLanguage, "CQL") == 0
            || StringOps::compareIgnoreCase(queryLanguage, "WQL") == 0)
            queryLanguage.clear();
    }
    errorCode = Error_None;
}

void IndicationFilterMatch::setQuery()
{
    query = filter->getProperty(pn_Query).getValue().getString();
    errorCode = Error_None;
}

void IndicationFilterMatch::setQueryFactory()
{
    queryFactory = filt::FilterFactory::getInstance(queryLanguage);
    errorCode = Error_None;
}

void IndicationFilterMatch::setQueryParser()
{
    queryParser = queryFactory->getFilter(query, *session);
    errorCode = Error_None;
}

void IndicationFilterMatch::setFilters()
{
    for (ClassType type : {ClassType_IndicationSubscription, ClassType_FilterCollectionSubscription})
        if (classDefs[type] != nullptr)
            addFilters(session->getInstances(*classDefs[type], PropertySet::EMPTY));
    errorCode = Error_None;
}

void IndicationFilterMatch::handleInstances()
{
    for (const InstanceRef& element : filters) {
        errorCode = Error_Reset;
        filter = element;
        if (!filter) {
            handleError(Error_Null_Instance, "Null instance", nullptr);
            continue;
        }
        query.clear();
        queryLanguage.clear();
        queryFactory.clear();
        queryParser.clear();
        indicationOut.clear();
        errorCode = Error_Reset;
        handleInstance();
        if ((errorCode & Error_None) != 0)
            return;
    }
}

void IndicationFilterMatch::handleInstance()
{
    const ClassDef& cd = filter->getClass();
    const struct {
        ClassType type;
        void (IndicationFilterMatch::*handle)();
    } order[] = {{ClassType_IndicationSubscription, &IndicationFilterMatch::handleIndicationSubscription},
                 {ClassType_FilterCollectionSubscription,
                  &IndicationFilterMatch::handleFilterCollectionSubscription},
                 {ClassType_IndicationFilter, &IndicationFilterMatch::handleIndicationFilter},
                 {ClassType_FilterCollection, &IndicationFilterMatch::handleFilterCollection}};
    for (const auto& o : order)
        if (classDefs[o.type] != nullptr && cd.isA(*classDefs[o.type])) {
            (this->*o.handle)();
            return;
        }
    handleError(Error_NotFound_ClassType, "Unknown filter type" + cd.getFqName(), nullptr);
}

InstanceRef IndicationFilterMatch::endpoint(const char* name) const
{
    const FoundProperty p = filter->findProperty(name);
    return p != nullptr && !p->getValue().isNull() ? p->getValue().getReference() : InstanceRef();
}

void IndicationFilterMatch::handleIndicationSubscription()
{
    const FoundProperty state = filter->findProperty(pn_SubscriptionState);
    if (state != nullptr && !state->getValue().isNull() && state->getValue().getUint16() == 4) {
        handleError(Error_NoMatch_SubscriptionDisabled, "subscriptionState is disabled", nullptr);
        return;
    }
    if (!endpoint(pn_Handler)) {
        handleError(Error_Null_Handler, "No attached handler to subscription", nullptr);
        return;
    }
    const InstanceRef end = endpoint(pn_Filter);
    if (!end) {
        handleError(Error_Null_Filter, "Null filter endpoint from subscription", nullptr);
        return;
    }
    filter = end;
    errorCode = Error_Reset;
    handleIndicationFilter();
}

void IndicationFilterMatch::handleFilterCollectionSubscription()
{
    const String expecting = "Class type not found. Expecting type ";
    if (classDefs[ClassType_FilterCollection] == nullptr) {
        handleError(Error_NotFound_ClassType, expecting + classNames[ClassType_FilterCollection], nullptr);
        return;
    }
    if (classDefs[ClassType_MemberOfCollection] == nullptr) {
        handleError(Error_NotFound_ClassType, expecting + classNames[ClassType_MemberOfCollection], nullptr);
        return;
    }
    if (!endpoint(pn_Handler)) {
        handleError(Error_Null_Handler, "No attached handler to collection subscription", nullptr);
        return;
    }
    const InstanceRef collection = endpoint(pn_Filter);
    if (!collection) {
        handleError(Error_Null_FilterCollection, "Null collection endpoint", nullptr);
        return;
    }
    filter = collection;
    if (collection->getClass().isA(*classDefs[ClassType_FilterCollection])) {
        errorCode = Error_Reset;
        handleFilterCollection();
    } else {
        handleError(Error_NotFound_ClassType, expecting + classNames[ClassType_FilterCollection], nullptr);
    }
}

void IndicationFilterMatch::handleFilterCollection()
{
    if (classDefs[ClassType_MemberOfCollection] == nullptr) {
        handleError(Error_NotFound_ClassType_MemberOfCollection,
                    "Class Not found in session: " + classNames[ClassType_MemberOfCollection], nullptr);
        return;
    }
    Session::InstanceIteratorRef members;
    try {
        members = session->getAssociators(filter, *classDefs[ClassType_MemberOfCollection],
                                          *classDefs[ClassType_IndicationFilter], "", "",
                                          PropertySet::EMPTY);
    } catch (const Exception& e) {
        handleError(Error_Exception_Exception, "Associators failed", &e);
        return;
    } catch (...) {
        handleError(Error_Exception_Unknown, "Associators failed", nullptr);
        return;
    }
    if (!members->hasNext()) {
        handleError(Error_NoMatch_Filters, "No filter endpoints from associators call", nullptr);
        return;
    }
    const InstanceRef collection = filter;
    while (members->hasNext()) {
        const InstanceRef member = members->next();
        if (!member) {
            handleError(Error_Null_Filter, "Null filter in collection", nullptr);
            continue;
        }
        filter = member;
        if (member->getClass().isA(*classDefs[ClassType_IndicationFilter])) {
            errorCode = Error_Reset;
            handleIndicationFilter();
            if ((errorCode & Error_None) != 0)
                break;
        } else {
            handleError(Error_NotFound_ClassType,
                        "Class type not found. Expecting type " + classNames[ClassType_IndicationFilter],
                        nullptr);
        }
    }
    filter = collection;
    if ((errorCode & Error_None) == 0)
        handleError(Error_NoMatch_Filters, "No matching filters from collection instance", nullptr);
}

bool IndicationFilterMatch::step(void (IndicationFilterMatch::*fn)(), ErrorCode code, const String& msg)
{
    errorCode = Error_Reset;
    try {
        (this->*fn)();
    } catch (const Exception& e) {
        ErrorCode reported = code;
        if (fn == &IndicationFilterMatch::setQueryFactory)
            reported = e.family() == ERROR_FAMILY_QUERY_INVALID_LANGUAGE ? Error_Null_QueryLanguage
                                                                         : Error_Null_QueryFactory;
        handleError(reported, msg, &e);
        return false;
    } catch (...) {
        handleError(fn == &IndicationFilterMatch::setQueryFactory ? Error_Null_QueryFactory : code, msg,
                    nullptr);
        return false;
    }
    return true;
}

void IndicationFilterMatch::handleIndicationFilter()
{
    if (!step(&IndicationFilterMatch::setQueryLanguage, Error_Null_QueryLanguage, "Null queryLanguage"))
        return;
    if ((errorCode & Error_None) == 0)
        handleError(Error_Null_QueryLanguage, "Null queryLanguage", nullptr);
    if (queryLanguage.empty())
        queryLanguage = getQueryLanguageDefault();

    const String factoryMsg = "Null queryFactory for queryLanguage " + queryLanguage;
    if (!step(&IndicationFilterMatch::setQueryFactory, Error_Null_QueryFactory, factoryMsg))
        return;
    if (!queryFactory || (errorCode & Error_None) == 0) {
        handleError(Error_Null_QueryFactory, factoryMsg, nullptr);
        return;
    }
    if (!step(&IndicationFilterMatch::setQuery, Error_Null_Query, "Null query"))
        return;
    if (query.empty() || (errorCode & Error_None) == 0) {
        handleError(Error_Null_Query, "Null query", nullptr);
        return;
    }
    const String parserMsg = "Null queryParser for queryLanguage " + queryLanguage + " and query: " + query;
    if (!step(&IndicationFilterMatch::setQueryParser, Error_Null_QueryParser, parserMsg))
        return;
    if (!queryParser || (errorCode & Error_None) == 0) {
        handleError(Error_Null_QueryParser, parserMsg, nullptr);
        return;
    }
    const String outMsg = "Could not evaluate query: " + query;
    if (!step(&IndicationFilterMatch::setIndicationOut, Error_Null_IndicationOut, outMsg))
        return;
    const bool done = (errorCode & Error_None) != 0;
    if (indicationOut && done)
        return;
    if (done)
        handleError(Error_NoMatch_Query, "No match for filter", nullptr);
    else
        handleError(Error_Null_IndicationOut, outMsg, nullptr);
}

}  // namespace com::vantor::pelk::tirsa::api::ind
