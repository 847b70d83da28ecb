// Fresh statistics on every read: counters of switch ports and their
// statistics grow by a random step and restart at their initial value when
// they reach their maximum, gauges take a new random value, and the sample
// time moves on in whole refresh periods.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Instance/Instance.h"
#include "PDCConfigDataParser.h"
#include "Session.h"
#include "XMLDataApi.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/DateTime.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/Iterator.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/Value.h"

namespace com::vantor::pelk::tirsa::xmlreader::api {

namespace {

namespace tapi = com::vantor::pelk::tirsa::api;
using com::vantor::pelk::bexl::sys::StackTrack;
using tapi::Type;
using tapi::Value;

const char MARK_SCOPE[] = "XMLDataApi";
const char MARK_NAMESPACE[] = "com::vantor::pelk::tirsa::xmlreader::api";
// The element type of every rule this reads.
const int ELEMENT_TYPE = 0;

bool related(const tapi::ClassDef& a, const tapi::ClassDef* b)
{
    return b != nullptr && (a.isA(*b) || b->isA(a));
}

// Moves the last sampled time on by whole periods until it is no earlier
// than now less one period; the result.
tapi::DateTime stepSampleTime(xmlreader::Session& session, int64_t period)
{
    tapi::DateTime sampled = session.getPdcLastSampledTime();
    tapi::DateTime due(true);
    due.substract(period);
    while (due.getTime() > sampled.getTime()) {
        sampled.add(period);
        session.setPdcLastSampledTime(sampled);
    }
    return sampled;
}

// The properties to draw: name and current value, before any is written.
std::vector<std::pair<std::string, Value>> propertiesOf(const tapi::Instance& instance)
{
    std::vector<std::pair<std::string, Value>> out;
    CI_AutoPtr_U<tapi::ConstPropertyIterator> it = instance.getProperties(false);
    while (it->hasNext()) {
        const tapi::Property& p = it->next();
        out.emplace_back(p.getName(), p.getValue());
    }
    return out;
}

}  // namespace

tapi::InstanceRef XMLDataApi::randomizeProperties(const tapi::InstanceRef& instance,
                                                  const tapi::SessionRef& sessionRef)
{
    StackTrack mark("randomizeProperties()", MARK_SCOPE, MARK_NAMESPACE, __LINE__);
    xmlreader::Session& session = dynamic_cast<xmlreader::Session&>(*sessionRef);
    const tapi::ClassDef* stats = session.findClass("Brocade_SwitchFCPortStats", true);
    const tapi::ClassDef* port = session.findClass("Brocade_SwitchFCPort", true);
    const tapi::ClassDef* collection = session.findClass("CIM_StatisticsCollection", true);
    const tapi::ClassDef& cls = instance->getClass();
    // A period of zero or less would never end the stepping: refresh is off.
    const int64_t period = session.getPdcMetricsRefreshTime();
    const bool refresh = session.isPdcMetricsRefreshEnabled() && period > 0;
    auto simulated = [&instance]() -> xmlreader::Instance& {
        return dynamic_cast<xmlreader::Instance&>(*instance);
    };

    if (stats != nullptr && port != nullptr) {
        const bool isStats = related(cls, stats);
        if (!isStats && !related(cls, port))
            return instance;
        std::string id;
        if (isStats) {
            id = instance->getProperty("InstanceID").getValue().getString();
            if (refresh) {
                const tapi::DateTime sampled = stepSampleTime(session, period);
                if (Query::debugOn())
                    Query::debug("StatisticTime = " + std::to_string(sampled.getTime()));
                simulated().privilegedSetProperty(
                    "SampleInterval", Value(tapi::DateTime(period, true), Type::TYPE_DATETIME));
                simulated().privilegedSetProperty("StatisticTime",
                                                  Value(sampled, Type::TYPE_DATETIME));
            }
        } else {
            id = instance->getProperty("Name").getValue().getString();
        }
        const auto rules = session.getPerformanceDataConfiguraionsMap();
        for (const auto& property : propertiesOf(*instance)) {
            const std::string key = session.getPDCKey(ELEMENT_TYPE, property.first);
            const auto found = rules.find(key);
            if (found == rules.end() || found->second == nullptr)
                continue;
            const PerformanceDataConfiguration& rule = *found->second;
            RandomGenerator random;
            uint64_t value;
            if (rule.isCounter()) {
                const Value& current = property.second;
                value = current.isAssigned() && current.getType() == Type::TYPE_UINT64
                            ? static_cast<uint64_t>(current.getUint64())
                            : 0;
                if (value == 0)
                    value = session.getPDCHistoricalData(id, key);
                if (value == 0 || value == UINT64_MAX)
                    value = rule.getInitialValue();
                value += random.getRandomNumber(rule.getRangeFrom(), rule.getRangeTo(), 0);
                if (value >= rule.getMaxValue())
                    value = rule.getInitialValue();
                Load derived;
                session.setPDCHistoricalData(derived, id, key, value);
            } else {
                value = random.getRandomNumber(rule.getRangeFrom(), rule.getRangeTo(), 0);
            }
            simulated().privilegedSetProperty(
                property.first, Value(static_cast<Value::uint64>(value), Type::TYPE_UINT64));
        }
    } else if (related(cls, collection) && refresh) {
        const tapi::DateTime sampled = stepSampleTime(session, period);
        simulated().privilegedSetProperty("TimeLastSampled", Value(sampled, Type::TYPE_DATETIME));
    }
    return instance;
}

}  // namespace com::vantor::pelk::tirsa::xmlreader::api
