// Matching: one pass per indication over the subscriptions, filters and
// listener destinations of the interop namespace, read afresh every time.
#include <exception>
#include <map>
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
typedef std::pair<std::shared_ptr<QueryInfo>, HandlerNamesAndSubscription> FilterInfo;
// Keyed in WXNString order, which ignores case.
typedef std::map<WXNString, FilterInfo> FilterContainer;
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
    raise(originatingNamespace, indication);
    return true;
}

void SMISIndicationManager::processIndication(WXNString originatingNamespace,
                                              WXNSmrPtr<IWexaObject> indication)
{
    processTurn(Turn{originatingNamespace, indication, takeTurn(), 0, false});
}

void SMISIndicationManager::processTurn(Turn turn)
{
    std::vector<WXNSmrPtr<DeliveryInfo> > matched;
    // Anything a pass lets out would end the processing worker's thread,
    // and its turn would hold back every later one.
    try {
        matchIndication(turn.originatingNamespace, turn.indication, turn.raised, matched);
    } catch (const std::exception& e) {
        log("processIndication", WXNString("Caught unexpected exception: ") + e.what(),
            WexaTraceLog::WEXA_ERROR);
    } catch (...) {
        log("processIndication", "Caught unknown exception", WexaTraceLog::WEXA_ERROR);
    }
    releaseTurn(turn.turn, std::move(matched), turn.raised, turn.kept);
}

void SMISIndicationManager::matchIndication(const WXNString& originatingNamespace,
                                            WXNSmrPtr<IWexaObject> indication, uint64_t raised,
                                            std::vector<WXNSmrPtr<DeliveryInfo> >& matched)
{
    const char* const op = "processIndication";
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

    FilterContainer filters;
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
        filters[filterText].second.push_back(std::make_pair(handlerText, subscription));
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

    const bool indicationSlicing = indicationSlicingEnabled();
    bool normalized = false;
    QueryContainer queries;
    HandlerContainer handlers;
    WXNValSlistIterator<WXNSmrPtr<IWexaObject> > fit(*filterInstances);
    while (++fit) {
        const WXNSmrPtr<IWexaObject>& filter = fit.key();
        const WXNString filterText = pathText(filter);
        if (filterText.isNull())
            continue;
        FilterContainer::iterator entry = filters.find(filterText);
        if (entry == filters.end())
            continue;
        bool fromSource = false;
        for (const WXNString& nameSpace : sourceNamespacesOf(filter))
            fromSource = fromSource || nameSpace.equalsIgnoreCase(originatingNamespace);
        if (!fromSource) {
            filters.erase(entry);
            continue;
        }
        WXNSmrPtr<IQueryStatement> statement = createQueryStatement(filter);
        if (statement.IsNull() || statement->getQueryLanguage().isNull()) {
            log(op,
                WXNString(statement.IsNull() ? "Cannot create query statement" : "Query is NULL") +
                    ". filter: '" + filterText + "'",
                WexaTraceLog::WEXA_ERROR);
            filters.erase(entry);
            continue;
        }
        const WXNString key = statement->getQueryLanguage() + " " + statement->getQuery();
        std::shared_ptr<QueryInfo>& record = queries[key];
        if (!record) {
            // Each distinct query is validated and tested once per pass.
            record = std::make_shared<QueryInfo>();
            if (statement->validate() == QUERY_VALIDATE_SUCCESS) {
                if (!normalized) {
                    indication = normalizeIndication(indication);
                    normalized = true;
                }
                if (statement->isMatch(indication, originatingNamespace)) {
                    record->classList = statement->getClassList();
                    if (!record->classList.IsNull() && !record->classList->isEmpty()) {
                        record->indicationClassName = record->classList->first();
                        if (!record->propertyListProcessed) {
                            record->propertyList =
                                statement->getSelectPropertyList(record->indicationClassName);
                            record->propertyListProcessed = true;
                        }
                        if (indicationSlicing)
                            record->slicedIndication =
                                sliceToParent(indication, record->indicationClassName);
                    }
                    record->isMatch = true;
                    record->queryStatement = statement;
                }
                record->isValid = true;
            }
        }
        entry->second.first = record;
        if (!record->isValid) {
            log(op,
                "Filter '" + filterText + "' contains invalid query. query: " +
                    statement->getQuery(),
                WexaTraceLog::WEXA_ERROR);
            filters.erase(entry);
        } else if (!record->isMatch) {
            filters.erase(entry);
        } else {
            for (const auto& pair : entry->second.second)
                handlers[pair.first];
        }
    }
    log(op, "Number of filters matching indication: " + decimal(filters.size()),
        WexaTraceLog::WEXA_TRACE);
    if (filters.empty())
        return;

    ObjectList destinations;
    try {
        destinations = enumerateInteropInstances(interop, CIM_LISTENER_DESTINATION);
    } catch (const WexaBaseException& e) {
        log(op,
            buildExceptionMessage(e, "CIMApi.enumerateInstances on " + CIM_LISTENER_DESTINATION),
            WexaTraceLog::WEXA_ERROR);
    }
    const size_t handlerEnumerationCount =
        destinations.IsNull() ? 0 : static_cast<size_t>(destinations->entries());
    const size_t handlerAssociationCount = handlers.size();
    if (handlerEnumerationCount < handlerAssociationCount) {
        log(op,
            "Number of handlers enumerated is " + decimal(handlerEnumerationCount) +
                " even though number of handlers found through subscription associations is " +
                decimal(handlerAssociationCount),
            WexaTraceLog::WEXA_ERROR);
    }
    if (handlerEnumerationCount == 0)
        return;
    WXNValSlistIterator<WXNSmrPtr<IWexaObject> > dit(*destinations);
    while (++dit) {
        const WXNString text = pathText(dit.key());
        if (text.isNull())
            continue;
        HandlerContainer::iterator found = handlers.find(text);
        if (found != handlers.end())
            found->second = dit.key();
    }

    const WXNString identifier =
        getPropertyValueByName(indication, SMISIndicationFactory::INDICATION_IDENTIFIER);
    for (const auto& entry : filters) {
        const std::shared_ptr<QueryInfo>& record = entry.second.first;
        // A filter that was not enumerated was never evaluated.
        if (!record)
            continue;
        for (const auto& pair : entry.second.second) {
            const WXNSmrPtr<IWexaObject> destination = handlers[pair.first];
            if (destination.IsNull())
                continue;
            WXNSmrPtr<IWexaObject> toSend = indication;
            if (indicationSlicing && !record->slicedIndication.IsNull())
                toSend = record->slicedIndication;
            log(op,
                "Indication match. Filter name: '" + entry.first + "' Handler name: '" +
                    pair.first + "' Query: " + record->queryStatement->getQuery() +
                    "' Indication id: " + identifier,
                WexaTraceLog::WEXA_TRACE);
            matched.push_back(WXNSmrPtr<DeliveryInfo>(new DeliveryInfo(
                originatingNamespace, toSend, destination, pair.second, record->propertyList, raised)));
        }
    }
}

}  // namespace qumo
