// Matching: one pass per group of indications taken together over the
// subscriptions, filters and listener destinations of the interop
// namespace, read afresh for every pass; each filter's statement is made
// once per pass and tested against each indication of the group.
#include <algorithm>
#include <exception>
#include <map>
#include <set>
#include <memory>
#include <utility>
#include <vector>

#include "CI_Closure.h"
#include "CI_ServerQueue.h"
#include "DeliveryInfo.h"
#include "IWexaType.h"
#include "IWexaValue.h"
#include "SMISIndicationFactory.h"
#include "SMISIndicationManager.h"
#include "SMIS_ClosureM.h"
#include "WexaBaseException.h"

namespace qumo {

namespace {

// One distinct query of a pass; filters with the same text share it.
struct QueryInfo {
    bool isMatch = false;
    bool isValid = false;
    bool propertyListProcessed = false;
    WXNSmrPtr<IQueryStatement> queryStatement;
    IQueryStatement::ClassList classList;
    WXNSmrPtr<IWexaInstanceName> indicationClassName;
    SMISIndicationManager::PropertyList propertyList;
    WXNSmrPtr<IWexaObject> slicedIndication;
};

// (handler path text, subscription) in subscription order.
typedef std::vector<std::pair<WXNString, WXNSmrPtr<IWexaObject> > > HandlerNamesAndSubscription;
typedef std::map<WXNString, std::shared_ptr<QueryInfo> > QueryContainer;
typedef std::map<WXNString, WXNSmrPtr<IWexaObject> > HandlerContainer;

// The path named by an assigned reference property, or null.
WXNSmrPtr<IWexaInstanceName> referenceOf(const WXNSmrPtr<IWexaObject>& object,
                                         const WXNString& name)
{
    WXNSmrPtr<IWexaProperty> property = object->getPropertyByName(name, true);
    if (property.IsNull())
        return WXNSmrPtr<IWexaInstanceName>();
    WXNSmrPtr<IWexaValue> value = property->getValue();
    if (value.IsNull() || !value->isAssigned() || value->getType().IsNull() ||
        !value->getType()->isReference())
        return WXNSmrPtr<IWexaInstanceName>();
    return value->getReference();
}

WXNString pathText(const WXNSmrPtr<IWexaObject>& object)
{
    if (object.IsNull() || object->getInstanceName().IsNull())
        return WXNString();
    return object->getInstanceName()->toString();
}

WXNString decimal(size_t n)
{
    return WXNString::itoa(static_cast<long>(n));
}

}  // namespace

bool SMISIndicationManager::deliverIndicationImpl(const WXNString& originatingNamespace,
                                              const WXNSmrPtr<IWexaObject>& indication)
{
    if (indication.IsNull()) {
        log("deliverIndication", "Received NULL indication argument", WexaTraceLog::WEXA_ERROR);
        return true;
    }
    if (!indicationsEnabled) {
        log("deliverIndication",
            "Indicaiton of type " + indication->getClassName() +
                " received while indications are disabled",
            WexaTraceLog::WEXA_ERROR);
        return true;
    }
    raise(RaisedIndications{RaisedIndication{originatingNamespace, indication}}, false);
    return true;
}

void SMISIndicationManager::deliverIndicationsImpl(const RaisedIndications& indications)
{
    RaisedIndications taken;
    taken.reserve(indications.size());
    size_t nulls = 0;
    for (const RaisedIndication& raised : indications) {
        if (raised.indication.IsNull())
            ++nulls;
        else
            taken.push_back(raised);
    }
    if (nulls > 0)
        log("deliverIndication", "Received " + decimal(nulls) + " NULL indication arguments", WexaTraceLog::WEXA_ERROR);
    if (taken.empty())
        return;
    if (!indicationsEnabled) {
        log("deliverIndication",
            decimal(taken.size()) + " indications received while indications are disabled; the first of type " +
                taken.front().indication->getClassName(),
            WexaTraceLog::WEXA_ERROR);
        return;
    }
    if (!raise(taken, true))
        throw WexaBaseException("CWXNCIMException", "qumo::SMISIndicationManager::deliverIndications", "",
                                "the indication store cannot keep " + decimal(taken.size()) +
                                    " indications now; none of them is taken",
                                1);
}

void SMISIndicationManager::processIndication(WXNString originatingNamespace,
                                              WXNSmrPtr<IWexaObject> indication)
{
    processTurn(takeTurn(), std::vector<Turn>{Turn{originatingNamespace, indication, 0, 0, false}});
}

void SMISIndicationManager::processTurn(uint64_t turn, std::vector<Turn> group)
{
    std::vector<WXNSmrPtr<DeliveryInfo> > matched;
    uint64_t raised = 0;
    uint64_t kept = 0;
    for (const Turn& t : group) {
        raised = std::max(raised, t.raised);
        kept += t.kept ? 1 : 0;
    }
    // Anything a pass lets out would end the processing worker's thread,
    // and its turn would hold back every later one.
    try {
        matchIndications(group, matched);
    } catch (const std::exception& e) {
        log("processIndication", WXNString("Caught unexpected exception: ") + e.what(),
            WexaTraceLog::WEXA_ERROR);
    } catch (...) {
        log("processIndication", "Caught unknown exception", WexaTraceLog::WEXA_ERROR);
    }
    releaseTurn(turn, std::move(matched), raised, group.size(), kept);
}

void SMISIndicationManager::matchIndication(const WXNString& originatingNamespace,
                                            WXNSmrPtr<IWexaObject> indication, uint64_t raised,
                                            std::vector<WXNSmrPtr<DeliveryInfo> >& matched)
{
    matchIndications(std::vector<Turn>{Turn{originatingNamespace, indication, 0, raised, false}}, matched);
}

namespace {

// A filter of the pass with the subscriptions that name it: its source
// namespaces, and its statement once made (invalid: it takes no part).
struct PassFilter {
    HandlerNamesAndSubscription subscriptions;
    WXNSmrPtr<IWexaObject> instance;
    std::vector<WXNString> sourceNamespaces;
    bool compiled = false;
    bool valid = false;
    WXNSmrPtr<IQueryStatement> statement;
    WXNString queryKey;
};

}  // namespace

void SMISIndicationManager::matchIndications(const std::vector<Turn>& group,
                                             std::vector<WXNSmrPtr<DeliveryInfo> >& matched)
{
    const char* const op = "processIndication";
    if (group.empty())
        return;
    const WXNString interop = getInteropNamespace();

    ObjectList subscriptions;
    try {
        subscriptions = enumerateInteropInstances(interop, CIM_ABSTRACT_INDICATION_SUBSCRIPTION);
    } catch (const WexaBaseException& e) {
        log(op,
            buildExceptionMessage(e, "CIMApi.enumerateInstances on " +
                                         CIM_ABSTRACT_INDICATION_SUBSCRIPTION),
            WexaTraceLog::WEXA_ERROR);
    }
    if (subscriptions.IsNull() || subscriptions->isEmpty())
        return;

    // Keyed in WXNString order, which ignores case.
    std::map<WXNString, PassFilter> filters;
    WXNValSlistIterator<WXNSmrPtr<IWexaObject> > sit(*subscriptions);
    while (++sit) {
        const WXNSmrPtr<IWexaObject>& subscription = sit.key();
        if (subscription.IsNull())
            continue;
        WXNSmrPtr<IWexaProperty> state = subscription->getPropertyByName(SUBSCRIPTION_STATE, true);
        if (!state.IsNull() && !state->getValue().IsNull() && state->getValue()->isAssigned() &&
            state->getValue()->getAsUInt16() == 4)
            continue;
        const WXNSmrPtr<IWexaInstanceName> filterPath = referenceOf(subscription, FILTER);
        const WXNSmrPtr<IWexaInstanceName> handlerPath = referenceOf(subscription, HANDLER);
        if (filterPath.IsNull() || handlerPath.IsNull())
            continue;
        const WXNString filterText = filterPath->toString();
        const WXNString handlerText = handlerPath->toString();
        if (filterText.isNull() || handlerText.isNull())
            continue;
        // Subscriptions to filter collections take no part in matching.
        if (filterPath->getClassname().equals(CIM_FILTER_COLLECTION))
            continue;
        filters[filterText].subscriptions.push_back(std::make_pair(handlerText, subscription));
    }
    const size_t filterAssociationCount = filters.size();
    log(op, "Number of filters associated with handlers found: " + decimal(filterAssociationCount),
        WexaTraceLog::WEXA_TRACE);
    if (filterAssociationCount == 0)
        return;

    ObjectList filterInstances;
    try {
        filterInstances = enumerateInteropInstances(interop, CIM_INDICATION_FILTER);
    } catch (const WexaBaseException& e) {
        log(op, buildExceptionMessage(e, "CIMApi.enumerateInstances on " + CIM_INDICATION_FILTER),
            WexaTraceLog::WEXA_ERROR);
    }
    const size_t filterEnumerationCount =
        filterInstances.IsNull() ? 0 : static_cast<size_t>(filterInstances->entries());
    if (filterEnumerationCount < filterAssociationCount) {
        log(op,
            "Number of filters enumerated is " + decimal(filterEnumerationCount) +
                " even though number of filters found through subscription associations is " +
                decimal(filterAssociationCount),
            WexaTraceLog::WEXA_ERROR);
    }
    if (filterEnumerationCount == 0)
        return;
    // In the order enumerated; a filter that was not enumerated is never
    // evaluated.
    std::vector<std::pair<WXNString, PassFilter*> > order;
    WXNValSlistIterator<WXNSmrPtr<IWexaObject> > fit(*filterInstances);
    while (++fit) {
        const WXNSmrPtr<IWexaObject>& filter = fit.key();
        const WXNString filterText = pathText(filter);
        if (filterText.isNull())
            continue;
        const auto entry = filters.find(filterText);
        if (entry == filters.end() || !entry->second.instance.IsNull())
            continue;
        entry->second.instance = filter;
        entry->second.sourceNamespaces = sourceNamespacesOf(filter);
        order.emplace_back(entry->first, &entry->second);
    }

    const bool indicationSlicing = indicationSlicingEnabled();
    ObjectList destinations;
    bool destinationsRead = false;
    HandlerContainer handlers;
    for (const Turn& turn : group) {
        const WXNString& originatingNamespace = turn.originatingNamespace;
        WXNSmrPtr<IWexaObject> indication = turn.indication;
        if (indication.IsNull())
            continue;
        bool normalized = false;
        // Each distinct query is tested once per indication.
        QueryContainer queries;
        std::vector<std::pair<const WXNString*, const PassFilter*> > matching;
        std::vector<std::shared_ptr<QueryInfo> > records;
        for (const auto& named : order) {
            PassFilter& f = *named.second;
            bool fromSource = false;
            for (const WXNString& nameSpace : f.sourceNamespaces)
                fromSource = fromSource || nameSpace.equalsIgnoreCase(originatingNamespace);
            if (!fromSource)
                continue;
            if (!f.compiled) {
                // Made, validated and told of once per pass.
                f.compiled = true;
                f.statement = createQueryStatement(f.instance);
                if (f.statement.IsNull() || f.statement->getQueryLanguage().isNull()) {
                    log(op,
                        WXNString(f.statement.IsNull() ? "Cannot create query statement" : "Query is NULL") +
                            ". filter: '" + named.first + "'",
                        WexaTraceLog::WEXA_ERROR);
                    continue;
                }
                f.valid = f.statement->validate() == QUERY_VALIDATE_SUCCESS;
                f.queryKey = f.statement->getQueryLanguage() + " " + f.statement->getQuery();
                if (!f.valid)
                    log(op,
                        "Filter '" + named.first + "' contains invalid query. query: " + f.statement->getQuery(),
                        WexaTraceLog::WEXA_ERROR);
            }
            if (!f.valid)
                continue;
            std::shared_ptr<QueryInfo>& record = queries[f.queryKey];
            if (!record) {
                record = std::make_shared<QueryInfo>();
                record->isValid = true;
                if (!normalized) {
                    indication = normalizeIndication(indication);
                    normalized = true;
                }
                if (f.statement->isMatch(indication, originatingNamespace)) {
                    record->classList = f.statement->getClassList();
                    if (!record->classList.IsNull() && !record->classList->isEmpty()) {
                        record->indicationClassName = record->classList->first();
                        record->propertyList = f.statement->getSelectPropertyList(record->indicationClassName);
                        record->propertyListProcessed = true;
                        if (indicationSlicing)
                            record->slicedIndication = sliceToParent(indication, record->indicationClassName);
                    }
                    record->isMatch = true;
                    record->queryStatement = f.statement;
                }
            }
            if (record->isMatch) {
                matching.emplace_back(&named.first, &f);
                records.push_back(record);
            }
        }
        // A filter that was not enumerated is counted, never evaluated.
        log(op, "Number of filters matching indication: " + decimal(matching.size() + filters.size() - order.size()),
            WexaTraceLog::WEXA_TRACE);
        if (matching.empty())
            continue;
        if (!destinationsRead) {
            destinationsRead = true;
            try {
                destinations = enumerateInteropInstances(interop, CIM_LISTENER_DESTINATION);
            } catch (const WexaBaseException& e) {
                log(op,
                    buildExceptionMessage(e, "CIMApi.enumerateInstances on " + CIM_LISTENER_DESTINATION),
                    WexaTraceLog::WEXA_ERROR);
            }
            if (!destinations.IsNull()) {
                WXNValSlistIterator<WXNSmrPtr<IWexaObject> > dit(*destinations);
                while (++dit) {
                    const WXNString text = pathText(dit.key());
                    if (!text.isNull())
                        handlers[text] = dit.key();
                }
            }
            // Told once a pass, of what the first match names.
            std::set<WXNString> named;
            for (const auto& m : matching)
                for (const auto& pair : m.second->subscriptions)
                    named.insert(pair.first);
            const size_t handlerEnumerationCount =
                destinations.IsNull() ? 0 : static_cast<size_t>(destinations->entries());
            if (handlerEnumerationCount < named.size()) {
                log(op,
                    "Number of handlers enumerated is " + decimal(handlerEnumerationCount) +
                        " even though number of handlers found through subscription associations is " +
                        decimal(named.size()),
                    WexaTraceLog::WEXA_ERROR);
            }
        }
        const WXNString identifier =
            getPropertyValueByName(indication, SMISIndicationFactory::INDICATION_IDENTIFIER);
        // In filter order, as the subscriptions name them.
        std::vector<size_t> byName(matching.size());
        for (size_t i = 0; i < byName.size(); ++i)
            byName[i] = i;
        std::sort(byName.begin(), byName.end(),
                  [&](size_t x, size_t y) { return *matching[x].first < *matching[y].first; });
        for (const size_t i : byName) {
            const std::shared_ptr<QueryInfo>& record = records[i];
            for (const auto& pair : matching[i].second->subscriptions) {
                const HandlerContainer::const_iterator found = handlers.find(pair.first);
                if (found == handlers.end() || found->second.IsNull())
                    continue;
                const WXNSmrPtr<IWexaObject>& destination = found->second;
                WXNSmrPtr<IWexaObject> toSend = indication;
                if (indicationSlicing && !record->slicedIndication.IsNull())
                    toSend = record->slicedIndication;
                log(op,
                    "Indication match. Filter name: '" + *matching[i].first + "' Handler name: '" + pair.first +
                        "' Query: " + record->queryStatement->getQuery() + "' Indication id: " + identifier,
                    WexaTraceLog::WEXA_TRACE);
                matched.push_back(WXNSmrPtr<DeliveryInfo>(new DeliveryInfo(
                    originatingNamespace, toSend, destination, pair.second, record->propertyList, turn.raised)));
            }
        }
    }
}

}  // namespace qumo
