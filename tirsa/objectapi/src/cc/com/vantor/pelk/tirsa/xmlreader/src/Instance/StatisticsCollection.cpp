// GetStatisticsCollection of the block statistics service: one text record
// per element of the first manifest that yields any, with values made from
// the statistics rules and the counter history of the session.
#include <cstdint>
#include <sstream>
#include <string>
#include <strings.h>
#include <vector>

#include "Instance/Instance.h"
#include "Instance/NumberArrays.h"
#include "Instance/StatisticsHelpers.h"
#include "PDCConfigDataParser.h"
#include "Session.h"
#include "com/vantor/pelk/bexl/sys/StackTrace.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Iterator.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"

namespace com::vantor::pelk::tirsa::xmlreader {

using bexl::sys::StackTrack;
using statistics::debug;
using statistics::given;

namespace {

const char INCLUDE[] = "Include";
const std::size_t INCLUDE_LENGTH = sizeof(INCLUDE) - 1;
const unsigned long long NO_HISTORY = ~0ULL;

bool has(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

bool hasAny(const std::string& text, std::initializer_list<const char*> parts)
{
    for (const char* part : parts)
        if (has(text, part))
            return true;
    return false;
}

// The step a counter of element key K and manifest property N takes per
// request; later rules override earlier ones. reset: the stored value
// restarts from 0 before the step is added.
uint32_t counterIncrement(const std::string& key, const std::string& name, bool active, bool& reset)
{
    reset = false;
    uint32_t step = 36000;
    static const struct {
        const char* port;
        uint32_t step;
    } FAST_PORTS[] = {{"FA-12", 3600000},  {"FA-13", 7200000},  {"FA-14", 10800000}, {"FA-15", 14400000},
                      {"FA-16", 18000000}, {"FA-17", 36000000}, {"FA-18", 54000000}, {"FA-19", 108000000}};
    for (const auto& port : FAST_PORTS)
        if (has(key, port.port))
            step = port.step;
    if (!active)
        step = 0;
    const bool slowPort = hasAny(key, {"FA-12", "FA-13", "FA-14"});
    if (has(name, "VantorCollectionTimeDir"))
        step = active ? 36000 : 3600;
    if (has(name, "VantorCollectionTimeDir") && slowPort)
        step = 0;
    if (has(name, "VantorIdleTimeDir"))
        step = active ? 18000 : 1800;
    if (has(name, "VantorIdleTimeDir") && slowPort)
        step = 1800;
    if (has(name, "VantorPercentBusyTime")) {
        if (has(key, "FA-1D"))
            step = 1800;
        else if (has(key, "FA-2D"))
            step = 18000;
    }
    const bool idleB4 = hasAny(key, {"SP-B+4", "SP-B:4"});
    if (has(name, "IncludeIOTimeCounter"))
        step = 3600;
    if (has(name, "IncludeIOTimeCounter") && idleB4) {
        step = 0;
        reset = true;
    }
    if (has(name, "IdleTimeCounter"))
        step = active ? 1800000 : 1800;
    if (has(name, "IdleTimeCounter") && idleB4) {
        step = 0;
        reset = true;
    }
    return step;
}

std::string now()
{
    return api::DateTime(true).toString(0);
}

// Everything before the last "+"; the whole text when it has none.
std::string beforeLastPlus(const std::string& text)
{
    const std::string::size_type at = text.rfind('+');
    return at == std::string::npos ? text : text.substr(0, at);
}

std::string replacePlus(const std::string& text, const std::string& plus)
{
    if (plus == "+")
        return text;
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    for (char c : text) {
        if (c == '+')
            out += plus;
        else
            out += c;
    }
    return out;
}

bool related(const api::ClassDef& a, const api::ClassDef* b)
{
    return b != nullptr && (a.isA(*b) || b->isA(a));
}

void logLost(const api::Exception& e)
{
    if (!xmlreaderModule().isSeveritySatisfied(bexl::log::Severity_ERROR))
        return;
    std::ostringstream text;
    text << "invokeMethodGetStatistics: " << e.what() << " @\n";
    if (const auto* trace = dynamic_cast<const bexl::sys::StackTrace*>(&e))
        text << *trace;
    xmlreaderLog(bexl::log::Severity_ERROR, __FILE__, __LINE__, text.str());
}

}  // namespace

api::Value Instance::invokeMethodGetStatisticsCollection(CallStores& change, api::ParameterSet& parameters)
{
    StackTrack track("invokeMethodGetStatisticsCollection()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    Session& session = simulatedSession(getSession());
    std::vector<uint16_t> types = {2, 3, 8, 6, 7, 10};
    if (const api::Value* requested = given(parameters, PARAM_NAME_ElementTypes)) {
        const std::vector<uint16_t> list = numbersGiven(*requested, PARAM_NAME_ElementTypes).getUint16Array();
        if (!list.empty())
            types = list;
    }
    api::InstanceRef collection;
    if (const api::Value* value = given(parameters, PARAM_NAME_ManifestCollection))
        collection = value->getReference();
    // The format is accepted and has no further effect.
    (void)given(parameters, PARAM_NAME_statisticsFormat);

    std::string statisticsText;
    if (!collection) {
        debug(__FILE__, __LINE__, "ManifestCollection is null");
    } else {
        const std::vector<api::InstanceRef> manifests =
            getAssociatorsPDC(collection, ASSOC_NAME_CIM_MemberOfCollection, "Collection", "Member");
        for (const api::InstanceRef& manifest : manifests) {
            try {
                if (!manifest)
                    continue;
                const uint16_t type = manifest->getProperty(PARAM_NAME_ElementType).getValue().getUint16();
                const std::vector<api::InstanceRef> elements = getElements(type);
                if (!vectorContainsElementType(types, type) || elements.empty())
                    continue;
                const std::string manifestText = processAManifest(change, manifest, elements);
                if (manifestText.empty()) {
                    debug(__FILE__, __LINE__, "Statistics data is empty keep looping ..! ");
                    continue;
                }
                statisticsText = manifestText;
                break;
            } catch (const api::Exception& e) {
                logLost(e);
            }
        }
    }

    if (!statisticsText.empty()) {
        api::Value records(api::Type::TYPE_STRING_ARRAY);
        records.getArray().emplace_back(statisticsText, api::Type::TYPE_STRING);
        statistics::addOut(session, parameters, METH_NAME_GetStatisticsCollection, PARAM_NAME_Statistics,
                           records);
    } else {
        debug(__FILE__, __LINE__, "GetStatisticsCollection no stats for this manifest ");
    }
    return api::Value(static_cast<api::Value::sint32>(0), api::Type::TYPE_SINT32);
}

std::vector<api::InstanceRef> Instance::getAssociatorsPDC(const api::InstanceRef& source,
                                                          const std::string& assocClassName,
                                                          const std::string& role,
                                                          const std::string& resultRole)
{
    StackTrack track("getAssociatorsPDC()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    Session& session = simulatedSession(getSession());
    std::vector<api::InstanceRef> result;
    const api::ClassDef* assocClass = session.findClass(assocClassName, true);
    if (assocClass == nullptr || !source)
        return result;
    // The groups are copied under the store's lock and read without it.
    const std::vector<Session::InstanceVector> groups = session.getPDCAssociations(source);
    for (const Session::InstanceVector& group : groups) {
        if (group.empty() || !group.front())
            continue;
        if (!related(group.front()->getClass(), assocClass))
            continue;
        for (const api::InstanceRef& association : group) {
            if (!association)
                continue;
            const api::FoundProperty end = association->findProperty(role);
            if (end == nullptr || end->getValue().isNull() ||
                end->getValue().getType().getType() != api::Type::TYPE_REFERENCE ||
                end->getValue().getReference().get() != source.get())
                continue;
            api::InstanceRef candidate;
            const api::FoundProperty other = association->findProperty(resultRole);
            if (other != nullptr && !other->getValue().isNull() &&
                other->getValue().getType().getType() == api::Type::TYPE_REFERENCE)
                candidate = other->getValue().getReference();
            result.push_back(candidate);
        }
    }
    return result;
}

std::vector<api::InstanceRef> Instance::getElements(unsigned short elementType)
{
    StackTrack track("getElements()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    const api::SessionRef sessionRef = getSession();
    Session& session = simulatedSession(sessionRef);
    std::vector<api::InstanceRef> result;

    const api::ClassDef& own = getClass();
    std::string systemName;
    if (related(own, session.findClass(CLASS_NAME_Corv_BlockStatisticsService, true)))
        systemName = "root/vantor:Corv_StorageSystem%CreationClassName=Corv_StorageSystem%Name=";
    else if (related(own, session.findClass(CLASS_NAME_Farl_BlockStatisticsService, true)))
        systemName = "root/vantor:Farl_StorageSystem%CreationClassName=Farl_StorageSystem%Name=";
    systemName += statistics::text(*this, PARAM_NAME_SystemName);

    api::InstanceRef system;
    try {
        system = session.findInstance(systemName, api::PropertySet::EMPTY);
    } catch (const api::Exception& e) {
        debug(__FILE__, __LINE__, std::string("storage system lookup: ") + e.what());
    }
    if (!system) {
        debug(__FILE__, __LINE__, "storageSystem not found " + systemName);
        if (elementType == 2)
            result.push_back(api::InstanceRef());
        return result;
    }

    // The associators of one instance through one association class, with
    // one result class; nothing when the session lacks either class.
    const auto associators = [&](const api::InstanceRef& of, const char* assoc, const char* resultClass) {
        std::vector<api::InstanceRef> found;
        const api::ClassDef* assocClass = session.findClass(assoc, true);
        const api::ClassDef* result = session.findClass(resultClass, true);
        if (assocClass == nullptr || result == nullptr) {
            debug(__FILE__, __LINE__,
                  std::string("getElements: no class ") + (assocClass == nullptr ? assoc : resultClass));
            return found;
        }
        api::Session::InstanceIteratorRef it =
            session.getAssociators(api::ConstInstanceRef(of), *assocClass, *result, std::string(),
                                   std::string(), api::PropertySet::EMPTY);
        while (it->hasNext())
            found.push_back(it->next());
        return found;
    };
    const std::string hidden = Session::sharedText(Session::PLUS) + "DF-";
    const auto appendShown = [&](const std::vector<api::InstanceRef>& found) {
        for (const api::InstanceRef& element : found)
            if (element && element->instanceName().find(hidden) == std::string::npos)
                result.push_back(element);
    };

    switch (elementType) {
    case 2:
        result.push_back(system);
        break;
    case 6:
    case 7:
        for (const api::InstanceRef& processor :
             associators(system, ASSOC_NAME_VANTOR_ComponentCS, CLASS_NAME_VANTOR_StorageProcessorSystem)) {
            const std::vector<api::InstanceRef> ports =
                associators(processor, ASSOC_NAME_VANTOR_SystemDevice,
                            elementType == 6 ? "CIM_LogicalPort" : CLASS_NAME_Corv_BackEndFCPort);
            result.insert(result.end(), ports.begin(), ports.end());
        }
        break;
    case 3:
        appendShown(
            associators(system, ASSOC_NAME_VANTOR_ComponentCS, CLASS_NAME_VANTOR_StorageProcessorSystem));
        break;
    case 8:
        appendShown(associators(system, ASSOC_NAME_VANTOR_SystemDevice, CLASS_NAME_VANTOR_StorageVolume));
        break;
    case 10:
        appendShown(associators(system, ASSOC_NAME_VANTOR_SystemDevice, CLASS_NAME_VANTOR_DiskExtent));
        break;
    default:
        // No element query for other types: their manifests are passed over.
        break;
    }
    return result;
}

std::string Instance::processAManifest(Change& change, const api::InstanceRef& manifest,
                                       const std::vector<api::InstanceRef>& elements)
{
    StackTrack track("processAManifest()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    Session& session = simulatedSession(getSession());
    const uint16_t type = manifest->getProperty(PARAM_NAME_ElementType).getValue().getUint16();
    const std::string manifestId = statistics::text(*manifest, "InstanceID");
    const Session::ConfigDataMap rules = session.getPerformanceDataConfiguraionsMap();
    RandomGenerator random;
    bool toggle = false;
    int draws = 0;
    std::string text;

    for (const api::InstanceRef& element : elements) {
        if (!element) {
            debug(__FILE__, __LINE__, "Element is null");
            continue;
        }
        const std::string system = beforeLastPlus(beforeLastPlus(manifestId));
        const std::string::size_type firstPlus = system.find('+');
        const std::string serial = firstPlus == std::string::npos ? std::string() : system.substr(firstPlus);
        const std::string family = has(system, "CORV") ? "CORV" : "FARL";
        if (session.getFailOnDemandOperation(serial + "+" + "MetricsToggle") != 0)
            toggle = true;

        std::string key;
        bool active = true;
        switch (type) {
        case 2:
            key = family + serial + "+Array";
            break;
        case 8:
            key = family + serial + "+Volume" + "+" + statistics::text(*element, "DeviceID");
            break;
        case 3: {
            std::string name = statistics::text(*element, "Name");
            const std::string::size_type underscore = name.find('_');
            if (underscore != std::string::npos)
                name[underscore] = '-';
            key = family + serial + "+FEAdapt" + "+" + name;
            active = !hasAny(key, {"SP-B", "FA-11", "FA-4D"});
            break;
        }
        case 6:
        case 7:
            key = family + serial + "+FEPort" + "+" + statistics::text(*element, "VantorPortName");
            active = !hasAny(key, {"SP_B", "FA-0", "FA-11", "FA-4D"});
            break;
        default:
            key = system;
            break;
        }
        if (!active && toggle)
            active = true;
        const bool sideB = hasAny(key, {"SP_B", "SP-B"});

        std::string record = key + ";" + std::to_string(type);
        CI_AutoPtr_U<api::ConstPropertyIterator> properties = manifest->getProperties(false);
        while (properties->hasNext()) {
            const api::Property& property = properties->next();
            const std::string& name = property.getName();
            ++draws;
            bool timeField = false;
            if (has(name, "StartTime")) {
                timeField = true;
                if (sideB) {
                    const std::string pdcKey = Session::getPDCKey(type, name.substr(7));
                    long long start = static_cast<long long>(session.getPDCHistoricalData(key, pdcKey));
                    if (start < 1)
                        start = 2014;
                    record += ";" + std::to_string(start) + "1000000000.000000+000";
                    session.setPDCHistoricalData(change, key, pdcKey,
                                                 static_cast<unsigned long long>(start + 1));
                } else {
                    record += ";" + now();
                }
            }
            if (has(name, "StatisticTime")) {
                timeField = true;
                record += ";" + std::string(sideB && has(key, "FA-14") ? "20141000000000.000000+000" : now());
            }
            if (timeField || name.compare(0, INCLUDE_LENGTH, INCLUDE) != 0)
                continue;
            if (!property.getValue().getBoolean())
                continue;
            const std::string pdcKey = Session::getPDCKey(type, name.substr(INCLUDE_LENGTH));
            const auto rule = rules.find(pdcKey);
            if (rule == rules.end() || rule->second == nullptr ||
                INCLUDE + rule->second->getPropertyName() != name)
                continue;
            unsigned long long value;
            if (rule->second->isCounter()) {
                const unsigned long long stored = session.getPDCHistoricalData(key, pdcKey);
                if (stored == NO_HISTORY) {
                    value = 100;
                } else {
                    bool reset = false;
                    const uint32_t step = counterIncrement(key, name, active, reset);
                    value = (reset ? 0 : stored) + step;
                }
                session.setPDCHistoricalData(change, key, pdcKey, value);
            } else {
                value =
                    random.getRandomNumber(rule->second->getRangeFrom(), rule->second->getRangeTo(), draws);
            }
            record += ";" + std::to_string(value);
        }
        record += type == 2 ? ";865;230;30949;" : ";";
        record += "\n";
        text += record;
    }
    return replacePlus(text, Session::sharedText(Session::PLUS));
}

api::InstanceRef Instance::getElement(const api::ClassDef* classDef, const std::string& name)
{
    StackTrack track("getElement()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    if (classDef == nullptr)
        return api::InstanceRef();
    const api::SessionRef sessionRef = getSession();
    Session& session = simulatedSession(sessionRef);
    {
        api::Session::InstanceIteratorRef it = session.getInstances(*classDef, api::PropertySet::EMPTY);
        while (it->hasNext()) {
            api::InstanceRef candidate = it->next();
            if (candidate && strcasecmp(statistics::text(*candidate, "Name").c_str(), name.c_str()) == 0)
                return candidate;
        }
    }
    api::Session::InstanceIteratorRef it = session.getInstances(*classDef, api::PropertySet::EMPTY);
    if (!it->hasNext())
        return api::InstanceRef();
    const api::InstanceRef pattern = it->next();
    if (!pattern)
        return api::InstanceRef();
    const api::InstanceRef copy =
        NewInstance(sessionRef, *classDef, api::PropertySet::EMPTY, api::PropertySet::EMPTY);
    CI_AutoPtr_U<api::ConstPropertyIterator> properties = pattern->getProperties(true);
    while (properties->hasNext()) {
        const api::Property& property = properties->next();
        statistics::setPrivileged(copy, property.getName(), property.getValue());
    }
    return copy;
}

}  // namespace com::vantor::pelk::tirsa::xmlreader
