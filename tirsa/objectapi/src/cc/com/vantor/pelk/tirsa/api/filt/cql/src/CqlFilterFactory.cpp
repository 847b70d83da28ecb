// The "DMTF:CQL" filter factory and its cache of compiled filters.
#include "com/vantor/pelk/tirsa/api/filt/cql/CqlFilterFactory.h"

#include "com/vantor/pelk/bexl/log/Header.h"
#include "com/vantor/pelk/bexl/log/Log.h"
#include "com/vantor/pelk/bexl/log/Module.h"
#include "com/vantor/pelk/bexl/mt/MutexHolder.h"
#include "com/vantor/pelk/bexl/sys/InitLock.h"
#include "com/vantor/pelk/bexl/sys/NamespaceNames.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/bexl/type/StringOps.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/api/filt/cql/CqlQueryParser.h"

namespace com::vantor::pelk::tirsa::api::filt::cql {

using bexl::sys::StackTrack;

const char* const CqlQueryFilter::CLASS_NAME = "CqlQueryFilter";
const String CqlQueryFilter::QUERY_LANGUAGE = "DMTF:CQL";
const char* const CqlFilterFactory::CLASS_NAME = "CqlFilterFactory";

FilterFactory::FilterFactoryRef CqlFilterFactory::factorySingleton;
FilterFactory::Registrar CqlFilterFactory::factoryReg(&CqlFilterFactory::factory);

CqlQueryFilter::CqlQueryFilter(const String& text, const Session& session) : query(text)
{
    StackTrack mark("CqlQueryFilter()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    CqlQueryParser::parse(query, session, selectFilter, fromFilter, predicate);
}

CqlFilterFactory::CqlFilterFactory() : maxListSize(0xFFFF) {}

FilterFactory::FilterFactoryRef CqlFilterFactory::factory(const String& language)
{
    if (bexl::type::StringOps::compareIgnoreCase(language, CqlQueryFilter::QUERY_LANGUAGE) != 0)
        return FilterFactoryRef();
    // Made once under the foundation's initialisation lock, however many
    // threads ask at once.
    bexl::sys::InitLock hold;
    if (!factorySingleton)
        factorySingleton = new CqlFilterFactory;
    return factorySingleton;
}

FilterFactory::ConstQueryFilterRef CqlFilterFactory::getFilter(const String& query,
                                                               const Session& session)
{
    StackTrack mark("getFilter()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    const bexl::mt::MutexHolder<bexl::mt::CriticalSection> hold(factoryLock.acquire());
    Key key(query, session.getConfigSessionId());
    const auto found = queryFilters.find(key);
    if (found != queryFilters.end()) {
        queryAccessList.splice(queryAccessList.begin(), queryAccessList, found->second.position);
        return found->second.filter;
    }
    const ConstQueryFilterRef made(new CqlQueryFilter(query, session));
    if (queryFilters.size() >= maxListSize) {
        const Key* head = queryAccessList.front();
        const auto evicted = queryFilters.find(*head);
        if (evicted == queryFilters.end()) {
            const String text = "Inconsistent CQL Query Filter cache. Query present in access "
                                "list but not query filter map:\n\t"
                                + head->first;
            bexl::log::Module& module = bexl::log::Module::getInstance(
                bexl::NAMESPACE_NAME, bexl::log::GET_BEXL_LOG_LOGGER_VAR());
            if (module.isSeveritySatisfied(bexl::log::Severity_ERROR)) {
                bexl::log::Header record(bexl::log::Severity_ERROR, __FILE__, __LINE__);
                record.os() << text;
                module += record;
            }
            mark.currentLine(__LINE__);
            throw Exception(0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_FAILED, 0, 0, text);
        }
        queryAccessList.pop_front();
        queryFilters.erase(evicted);
    }
    const auto stored = queryFilters.emplace(std::move(key), Entry{made, AccessList::iterator()});
    queryAccessList.push_front(&stored.first->first);
    stored.first->second.position = queryAccessList.begin();
    return made;
}

void CqlFilterFactory::forget(const String& sessionId)
{
    const bexl::mt::MutexHolder<bexl::mt::CriticalSection> hold(factoryLock.acquire());
    for (auto it = queryFilters.begin(); it != queryFilters.end();) {
        if (it->first.second == sessionId) {
            queryAccessList.erase(it->second.position);
            it = queryFilters.erase(it);
        } else {
            ++it;
        }
    }
}

void CqlFilterFactory::forgetSession(const String& sessionId)
{
    FilterFactoryRef single;
    {
        bexl::sys::InitLock hold;
        single = factorySingleton;
    }
    if (CqlFilterFactory* cql = dynamic_cast<CqlFilterFactory*>(single.get()))
        cql->forget(sessionId);
}

}  // namespace com::vantor::pelk::tirsa::api::filt::cql
