#include "com/vantor/pelk/tirsa/api/ind/IndicationFactory.h"
#include "com/vantor/pelk/tirsa/api/ind/IndicationQueue.h"

#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

#include "IndLog.h"
#include "com/vantor/pelk/bexl/log/Log.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/bexl/type/StringOps.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/MethodDef.h"
#include "com/vantor/pelk/tirsa/api/Parameter.h"
#include "com/vantor/pelk/tirsa/api/ParameterSet.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/api/SessionRef.h"
#include "com/vantor/pelk/tirsa/api/base/AnyClassDefSession.h"
#include "com/vantor/pelk/tirsa/api/filt/QueryFilter.h"
#include "com/vantor/pelk/tirsa/api/ind/HandOff.h"
#include "com/vantor/pelk/tirsa/api/ind/ListenerDestination.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"

namespace com::vantor::pelk::tirsa::api::ind {

using bexl::sys::StackTrack;
using bexl::type::StringOps;
namespace bl = bexl::log;

namespace internal {
const char* const NAMESPACE_NAME = "com.vantor.pelk.tirsa.api.ind";
}

bl::Module& indModule()
{
    static bl::Module& module = bl::Module::getInstance(NAMESPACE_NAME, bl::GET_BEXL_LOG_LOGGER_VAR());
    return module;
}

namespace {
// Obtained when the library is loaded, so that both are listed among the modules.
bl::Module& com_vantor_pelk_bexl_log_module = indModule();
bl::Module& internal_log_module =
    bl::Module::getInstance(internal::NAMESPACE_NAME, bl::GET_BEXL_LOG_LOGGER_VAR());
}  // namespace

const char* const IndicationQueue::CLASS_NAME = "IndicationQueue";
const char* const IndicationQueue::subscriptionClassName = "CIM_IndicationSubscription";
const char* const IndicationQueue::receiveIndicationMethodName = "receiveIndication";
const char* const IndicationQueue::receiveIndicationMethodIndicationParamName = "indicationInstance";
const char* const IndicationQueue::receiveIndicationMethodSubsName = "subscription";

const ClassDef& IndicationQueue::getSubscriptionClassDef(const SessionRef& session)
{
    return session->getClass(subscriptionClassName, "");
}

namespace {

void warn(const std::string& text)
{
    indLog(bl::Severity_WARNING, __FILE__, __LINE__, [&](std::ostream& os) { os << text; });
}

}  // namespace

namespace {

// What passes a subscription's filter: the indication's place in the batch
// and what is delivered (the indication or its projection).
typedef std::vector<std::pair<size_t, InstanceRef> > Passed;

// The batch as the subscription's filter lets it through; empty when the
// filter has neither query language nor query, and with a warning when it
// cannot be compiled. Sets isExternallyControlled.
Passed filtered(const Instance& subscription, const Value::InstanceVector& batch, bool& isExternallyControlled)
{
    Passed passed;
    const InstanceRef filter = subscription.getProperty("Filter").getValue().getReference();
    if (const FoundProperty ext = filter->findProperty("VantorIsExternallyControlled"))
        isExternallyControlled = ext->getValue().getBoolean();
    if (isExternallyControlled) {
        for (size_t i = 0; i < batch.size(); ++i)
            passed.emplace_back(i, batch[i]);
        return passed;
    }
    const FoundProperty langProp = filter->findProperty("QueryLanguage");
    std::string language = langProp != nullptr ? langProp->getValue().getString() : "";
    const FoundProperty queryProp = langProp != nullptr ? filter->findProperty("Query") : nullptr;
    if (queryProp == nullptr)
        return passed;
    std::string query = queryProp->getValue().getString();
    if (StringOps::compareIgnoreCase(language, "WQL") == 0) {
        language = "DMTF:CQL";
        query = translateWqlToCql(query);
    }
    filt::FilterFactory::ConstQueryFilterRef compiled;
    try {
        filt::FilterFactory::FilterFactoryRef factory = filt::FilterFactory::getInstance(language);
        if (!factory) {
            warn("Indication filter has unrecognized query language " + language);
            return passed;
        }
        compiled = factory->getFilter(query, *filter->getSession());
        if (!compiled) {
            warn("Query Filter could not be created for " + language + " query:\n\t" + query);
            return passed;
        }
    } catch (const std::exception& e) {
        warn(std::string("Exception caught while filtering indication:\n\t") + e.what());
        return passed;
    }
    for (size_t i = 0; i < batch.size(); ++i) {
        try {
            const ConstInstanceRef result = compiled->evaluate(batch[i]);
            if (!result)
                continue;
            if (dynamic_cast<const Indication*>(result.get()) != nullptr)
                passed.emplace_back(i, InstanceRef::unconst(result));
            else
                warn("Evaluation of query filter did not result in indication: " + query);
        } catch (const std::exception& e) {
            warn(std::string("Exception caught while filtering indication:\n\t") + e.what());
        }
    }
    return passed;
}

void deliveryFailed(const std::exception& e)
{
    warn(std::string("Exception caught while delivering indication:\n\t") + e.what());
}

// Hands what passed to the subscription's destination; delivered[i] is set
// for each indication the destination took. A failure has them retried.
void handOver(const InstanceRef& subscription, const Passed& passed, std::vector<bool>& delivered,
              const HandOffRef& handOff)
{
    const auto failed = [&handOff](const std::exception& e) {
        deliveryFailed(e);
        if (handOff)
            handOff->retryLater(std::string("a destination failed: ") + e.what());
    };
    if (handOff)
        handOff->reached();
    InstanceRef destination;
    try {
        destination = subscription->getProperty("Handler").getValue().getReference();
        if (ListenerDestination* own = dynamic_cast<ListenerDestination*>(destination.get())) {
            ConstInstanceVector all;
            all.reserve(passed.size());
            for (const auto& p : passed)
                all.push_back(p.second);
            own->receiveIndications(all, subscription, handOff);
            for (const auto& p : passed)
                delivered[p.first] = true;
            return;
        }
    } catch (const std::exception& e) {
        failed(e);
        return;
    }
    for (const auto& p : passed) {
        try {
            const MethodDef& method =
                destination->getClass().getMethod(IndicationQueue::receiveIndicationMethodName, false);
            ParameterSet params;
            params.add(Parameter(method.getParameter(IndicationQueue::receiveIndicationMethodIndicationParamName),
                                 Value(p.second, Type::TYPE_REFERENCE)));
            params.add(Parameter(method.getParameter(IndicationQueue::receiveIndicationMethodSubsName),
                                 Value(subscription, Type::TYPE_REFERENCE)));
            destination->invokeMethod(IndicationQueue::receiveIndicationMethodName, params);
            delivered[p.first] = true;
        } catch (const std::exception& e) {
            failed(e);
        }
    }
}

void deliver(const SessionRef& session, const Value::InstanceVector& batch, const HandOffRef& handOff)
{
    for (const InstanceRef& inst : batch)
        indLog(bl::Severity_DEBUG, __FILE__, __LINE__, [&](std::ostream& os) {
            os << inst->getClass().getName() << " sending indication:\n" << *inst;
        });
    const base::AnyClassDefSession& provider = dynamic_cast<const base::AnyClassDefSession&>(*session);
    const bool doFiltering = provider.getIndicationFilteringEnabled();
    // Per indication: taken by a destination of an externally controlled
    // filter (or of any, without filtering), which the others then skip.
    std::vector<bool> sentOnce(batch.size(), false);

    Session::InstanceIteratorRef subs =
        session->getCachedInstances(IndicationQueue::getSubscriptionClassDef(session), PropertySet());
    while (subs->hasNext()) {
        const InstanceRef subscription = subs->next();
        bool isExternallyControlled = false;
        Passed passed;
        if (!doFiltering) {
            isExternallyControlled = true;
            for (size_t i = 0; i < batch.size(); ++i)
                passed.emplace_back(i, batch[i]);
        } else {
            passed = filtered(*subscription, batch, isExternallyControlled);
        }
        if (isExternallyControlled)
            passed.erase(std::remove_if(passed.begin(), passed.end(),
                                        [&](const Passed::value_type& p) { return sentOnce[p.first]; }),
                         passed.end());
        if (passed.empty())
            continue;
        std::vector<bool> delivered(batch.size(), false);
        handOver(subscription, passed, delivered, handOff);
        if (isExternallyControlled)
            for (size_t i = 0; i < batch.size(); ++i)
                sentOnce[i] = sentOnce[i] || delivered[i];
    }
}

}  // namespace

void IndicationQueue::send(Indication& indication)
{
    StackTrack mark("send()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    Instance& inst = indication;
    deliver(inst.getSession(), Value::InstanceVector{InstanceRef(&inst)}, HandOffRef());
}

void IndicationQueue::sendAll(const Value::InstanceVector& indications)
{
    sendAll(indications, HandOffRef());
}

void IndicationQueue::sendAll(const Value::InstanceVector& indications, const HandOffRef& handOff)
{
    StackTrack mark("sendAll()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    if (indications.empty())
        return;
    for (const InstanceRef& inst : indications) {
        if (!inst || dynamic_cast<const Indication*>(inst.get()) == nullptr)
            throw Exception(0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_INVALID_PARAMETER, 0, 0,
                            "sendAll: not an indication");
        if (inst->getSession().get() != indications.front()->getSession().get())
            throw Exception(0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_INVALID_PARAMETER, 0, 0,
                            "sendAll: indications of more than one session");
    }
    const SessionRef session = indications.front()->getSession();
    if (!dynamic_cast<const base::AnyClassDefSession&>(*session).getIndicationsEnabled()) {
        // A sender that keeps them hands them on again once they are taken.
        if (handOff)
            handOff->retryLater("indications are disabled in the session");
        return;
    }
    // A later batch of a line whose earlier one is to be retried waits for
    // that retry, so that the order holds.
    if (handOff && handOff->behindARefusal()) {
        handOff->retryLater("behind a batch to be handed on again");
        return;
    }
    deliver(session, indications, handOff);
}

bool isWhitespace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string translateWqlToCql(const std::string& query)
{
    static const std::string SRC_DOT = "sourceinstance.";
    static const std::string SRC_ISA = "sourceinstance isa ";
    static const std::string PREV_DOT = "previousinstance.";
    static const std::string PREV_ISA = "previousinstance isa ";

    std::string lower(query);
    StringOps::toLower(lower);
    if (lower.find(SRC_DOT) == std::string::npos && lower.find(PREV_DOT) == std::string::npos)
        return query;
    size_t isa = lower.find(SRC_ISA);
    size_t isaLen = SRC_ISA.size();
    if (isa == std::string::npos) {
        isa = lower.find(PREV_ISA);
        isaLen = PREV_ISA.size();
    }
    if (isa == std::string::npos)
        return query;
    size_t start = isa + isaLen;
    while (start < query.size() && isWhitespace(query[start]))
        ++start;
    size_t end = start;
    while (end < query.size() && !isWhitespace(query[end]))
        ++end;
    // The scope and everything around the patterns keep the query's own case.
    const std::string scope = query.substr(start, end - start) + "::";

    std::string result;
    size_t pos = 0;
    for (;;) {
        const size_t src = lower.find(SRC_DOT, pos);
        const size_t prev = lower.find(PREV_DOT, pos);
        if (src == std::string::npos && prev == std::string::npos)
            break;
        const bool srcFirst = prev == std::string::npos || (src != std::string::npos && src < prev);
        const size_t at = srcFirst ? src : prev;
        const size_t dotEnd = at + (srcFirst ? SRC_DOT.size() : PREV_DOT.size());
        result.append(query, pos, dotEnd - pos);
        result += scope;
        pos = dotEnd;
    }
    result.append(query, pos, std::string::npos);
    return result;
}

}  // namespace com::vantor::pelk::tirsa::api::ind
