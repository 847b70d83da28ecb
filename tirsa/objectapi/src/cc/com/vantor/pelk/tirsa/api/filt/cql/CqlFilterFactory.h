// The filter factory of the "DMTF:CQL" language: one per process, compiling
// query texts with CqlQueryParser and keeping the compiled filters in a
// cache of at most 65535 entries, keyed by the text and the compiling
// session's configured identifier. Every call is serialised by one lock.
#ifndef COM_VANTOR_PELK_TIRSA_API_FILT_CQL_CQLFILTERFACTORY_H
#define COM_VANTOR_PELK_TIRSA_API_FILT_CQL_CQLFILTERFACTORY_H

#include <list>
#include <map>
#include <utility>

#include "com/vantor/pelk/bexl/mt/CriticalSection.h"
#include "com/vantor/pelk/tirsa/api/filt/QueryFilter.h"

namespace com::vantor::pelk::tirsa::api::filt::cql {

class CqlQueryFilter : public QueryFilter {
public:
    static const char* const CLASS_NAME;  // "CqlQueryFilter"
    static const String QUERY_LANGUAGE;   // "DMTF:CQL"

    // Throws the bad-query error of a text that does not compile.
    CqlQueryFilter(const String& query, const Session& session);
    String getQuery() const override { return query; }
    String getQueryLanguage() const override { return QUERY_LANGUAGE; }

protected:
    ~CqlQueryFilter() override = default;

private:
    const String query;
};

class CqlFilterFactory : public FilterFactory {
public:
    static const char* const CLASS_NAME;  // "CqlFilterFactory"

    // The same filter object for the same text and session while cached.
    ConstQueryFilterRef getFilter(const String& query, const Session& session) override;
    // Drops the filters compiled for a session that goes away; called by
    // the provider session base's destructor.
    static void forgetSession(const String& sessionId);

protected:
    ~CqlFilterFactory() override = default;

private:
    typedef std::pair<String, String> Key;  // query text, session identifier
    typedef std::list<const Key*> AccessList;
    struct Entry {
        ConstQueryFilterRef filter;
        AccessList::iterator position;
    };

    CqlFilterFactory();
    static FilterFactoryRef factory(const String& language);
    void forget(const String& sessionId);

    std::map<Key, Entry> queryFilters;
    // Most recently used first.
    AccessList queryAccessList;
    const uint32_t maxListSize;
    bexl::mt::CriticalSection factoryLock;

    static FilterFactoryRef factorySingleton;
    static Registrar factoryReg;
};

}  // namespace com::vantor::pelk::tirsa::api::filt::cql

#endif
