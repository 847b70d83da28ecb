#include "com/vantor/pelk/tirsa/api/ind/IndicationFactory.h"
#include "com/vantor/pelk/tirsa/api/ind/IndicationQueue.h"

#include <exception>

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

void IndicationQueue::send(Indication& indication)
{
    StackTrack mark("send()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    Instance& inst = indication;
    indLog(bl::Severity_DEBUG, __FILE__, __LINE__, [&](std::ostream& os) {
        os << inst.getClass().getName() << " sending indication:\n" << inst;
    });
    const SessionRef session = inst.getSession();
    const base::AnyClassDefSession& provider = dynamic_cast<const base::AnyClassDefSession&>(*session);
    const bool doFiltering = provider.getIndicationFilteringEnabled();
    bool isExternallyControlledAndSentOnce = false;
    const InstanceRef self(&inst);

    Session::InstanceIteratorRef subs =
        session->getCachedInstances(getSubscriptionClassDef(session), PropertySet());
    while (subs->hasNext()) {
        const InstanceRef subscription = subs->next();
        InstanceRef deliver;
        bool isExternallyControlled = false;
        if (!doFiltering) {
            deliver = self;
            isExternallyControlled = true;
        } else {
            const InstanceRef filter = subscription->getProperty("Filter").getValue().getReference();
            if (const FoundProperty ext = filter->findProperty("VantorIsExternallyControlled"))
                isExternallyControlled = ext->getValue().getBoolean();
            if (isExternallyControlled) {
                deliver = self;
            } else {
                // Copied before the next find, which may let the first go.
                const FoundProperty langProp = filter->findProperty("QueryLanguage");
                std::string language = langProp != nullptr ? langProp->getValue().getString() : "";
                const FoundProperty queryProp = langProp != nullptr ? filter->findProperty("Query") : nullptr;
                if (queryProp != nullptr) {
                    std::string query = queryProp->getValue().getString();
                    if (StringOps::compareIgnoreCase(language, "WQL") == 0) {
                        language = "DMTF:CQL";
                        query = translateWqlToCql(query);
                    }
                    try {
                        filt::FilterFactory::FilterFactoryRef factory =
                            filt::FilterFactory::getInstance(language);
                        if (!factory) {
                            warn("Indication filter has unrecognized query language " + language);
                        } else {
                            filt::FilterFactory::ConstQueryFilterRef compiled =
                                factory->getFilter(query, *filter->getSession());
                            if (!compiled) {
                                warn("Query Filter could not be created for " + language
                                     + " query:\n\t" + query);
                            } else {
                                const ConstInstanceRef result = compiled->evaluate(self);
                                if (result) {
                                    if (dynamic_cast<const Indication*>(result.get()) != nullptr)
                                        deliver = InstanceRef::unconst(result);
                                    else
                                        warn("Evaluation of query filter did not result in indication: "
                                             + query);
                                }
                            }
                        }
                    } catch (const std::exception& e) {
                        warn(std::string("Exception caught while filtering indication:\n\t")
                             + e.what());
                    }
                }
            }
        }
        if (!deliver || (isExternallyControlled && isExternallyControlledAndSentOnce))
            continue;
        try {
            const InstanceRef destination =
                subscription->getProperty("Handler").getValue().getReference();
            const MethodDef& method =
                destination->getClass().getMethod(receiveIndicationMethodName, false);
            ParameterSet params;
            params.add(Parameter(method.getParameter(receiveIndicationMethodIndicationParamName),
                                 Value(deliver, Type::TYPE_REFERENCE)));
            params.add(Parameter(method.getParameter(receiveIndicationMethodSubsName),
                                 Value(subscription, Type::TYPE_REFERENCE)));
            destination->invokeMethod(receiveIndicationMethodName, params);
            if (isExternallyControlled)
                isExternallyControlledAndSentOnce = true;
        } catch (const std::exception& e) {
            warn(std::string("Exception caught while delivering indication:\n\t") + e.what());
        }
    }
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
