// com::vantor::pelk::tirsa::api::ind::IndicationFilterMatch: does an
// indication satisfy at least one of a list of subscriptions, collection
// subscriptions, filters and filter collections (by default all the
// session's subscriptions)? Every step reports its outcome as a bit; the
// matcher logs each report and throws only for the fatal bits. The steps
// are virtual so that a provider can replace one. One thread per matcher.
#ifndef COM_VANTOR_PELK_TIRSA_API_IND_INDICATIONFILTERMATCH_H
#define COM_VANTOR_PELK_TIRSA_API_IND_INDICATIONFILTERMATCH_H

#include <cstdint>
#include <string>
#include <vector>

#include "CI_AutoPtr_U.h"
#include "com/vantor/pelk/tirsa/api/Iterator.h"
#include "com/vantor/pelk/tirsa/api/SessionRef.h"
#include "com/vantor/pelk/tirsa/api/filt/QueryFilter.h"
#include "com/vantor/pelk/tirsa/api/ind/IndicationFactory.h"

namespace com::vantor::pelk::tirsa::api {
class Exception;
}

namespace com::vantor::pelk::tirsa::api::ind {

class IndicationFilterMatch {
public:
    static const char* const CLASS_NAME;  // "IndicationFilterMatch"

    enum ErrorCode : uint32_t {
        Error_Reset = 0,
        Error_Min = 0,
        Error_None = 0x1,
        Error_Exception_Exception = 0x2,
        Error_Exception_Unknown = 0x4,
        Error_Null_Session = 0x8,
        Error_Null_Instance = 0x10,
        Error_Null_Filter = 0x20,
        Error_Null_FilterCollection = 0x40,
        Error_Null_Handler = 0x80,
        Error_Null_IndicationIn = 0x100,
        Error_Null_IndicationOut = 0x200,
        Error_Null_QueryLanguage = 0x400,
        Error_Null_Query = 0x800,
        Error_Null_QueryParser = 0x1000,
        Error_Null_QueryFactory = 0x2000,
        Error_NotFound_ClassType_IndicationFilter = 0x4000,
        Error_NotFound_ClassType_ListenerDestination = 0x8000,
        Error_NotFound_ClassType_IndicationSubscription = 0x10000,
        Error_NotFound_ClassType_FilterCollectionSubscription = 0x20000,
        Error_NotFound_ClassType_FilterCollection = 0x40000,
        Error_NotFound_ClassType_MemberOfCollection = 0x80000,
        Error_NotFound_ClassType = 0x100000,
        Error_NoMatch_Instances = 0x200000,
        Error_NoMatch_Subscriptions = 0x400000,
        Error_NoMatch_Handler = 0x800000,
        Error_NoMatch_Query = 0x1000000,
        Error_NoMatch_Filters = 0x2000000,
        Error_NoMatch_Collections = 0x4000000,
        Error_NoMatch_SubscriptionDisabled = 0x8000000,
        Error_Max = 0x8000001
    };

    static const char* const pn_SubscriptionState;  // "SubscriptionState"
    static const char* const pn_Handler;            // "Handler"
    static const char* const pn_Filter;             // "Filter"
    static const char* const pn_Query;              // "Query"
    static const char* const pn_QueryLanguage;      // "QueryLanguage"

    typedef std::vector<InstanceRef> InstanceVector;

    IndicationFilterMatch(const SessionRef& session, const InstanceRef& indicationIn);
    IndicationFilterMatch(const SessionRef& session, const IndicationNamedValueSet& indicationNamedValueSet);
    IndicationFilterMatch(const IndicationFilterMatch&) = delete;
    IndicationFilterMatch& operator=(const IndicationFilterMatch&) = delete;
    virtual ~IndicationFilterMatch();

    // Runs the matching once; later calls give the stored answer.
    virtual bool isSatisfied();
    // Logs the report line; throws for a fatal code (rethrows e's
    // exception when given: call it only from the handler that caught it).
    virtual void handleError(ErrorCode error, const String& msg, const Exception* e);
    virtual IndicationFilterMatch& setIndicationFactory(const IndicationFactoryRef& indicationFactory);

    IndicationFilterMatch& addFilter(const InstanceRef& filter);
    IndicationFilterMatch& addFilter(const String& query, const String& queryLanguage);
    IndicationFilterMatch& addFilters(const InstanceVector& filtersIn);
    IndicationFilterMatch& addFilters(CI_AutoPtr_U<InstanceIterator> filtersIn);
    void clearFilters();
    uint32_t getErrorCodes() const { return errorCodes; }
    static String getQueryLanguageDefault();

protected:
    virtual void setErrorCodesFatal(uint32_t errors, bool on);
    virtual uint32_t getErrorCodesFatal() const { return errorCodesFatal; }
    virtual void setIndicationIn();
    virtual void setIndicationOut();
    virtual void setQueryLanguage();
    virtual void setQuery();
    virtual void setQueryFactory();
    virtual void setQueryParser();
    virtual void setFilters();
    virtual void handleInstance();
    virtual void handleInstances();
    virtual void handleIndicationFilter();
    virtual void handleIndicationSubscription();
    virtual void handleFilterCollectionSubscription();
    virtual void handleFilterCollection();

    String query;
    String queryLanguage;
    DefFactoryRef defFactory;
    const ClassDefVector& classDefs;
    const StringVector& classNames;
    filt::FilterFactory::FilterFactoryRef queryFactory;
    filt::FilterFactory::ConstQueryFilterRef queryParser;
    InstanceRef indicationIn;
    InstanceRef indicationOut;

private:
    static const uint32_t errorCodesFatalDefault;  // 0x410c

    void init();
    // Runs one filter step: reset, call, report an exception with code.
    bool step(void (IndicationFilterMatch::*fn)(), ErrorCode code, const String& msg);
    // The reference a property of filter holds, null when absent or null.
    InstanceRef endpoint(const char* name) const;

    SessionRef session;
    IndicationNamedValueSet indicationNamedValueSet;
    IndicationFactoryRef indicationFactory;
    InstanceRef filter;
    InstanceVector filters;
    uint32_t errorCode;
    uint32_t errorCodes;
    uint32_t errorCodesFatal;
    bool satisfied;
    bool processed;
};

}  // namespace com::vantor::pelk::tirsa::api::ind

#endif
