// The storage configuration service's volume methods: creation from a pool
// (the job carries the request, its end makes the volumes), return
// of volumes to their pool (by a job that deletes them when it completes)
// and binding. A handler that then fails on demand leaves nothing: its
// call is taken back whole.
#include <cstdint>
#include <string>
#include <vector>

#include "Instance/Instance.h"
#include "Instance/InstanceLog.h"
#include "Instance/MaskingSupport.h"
#include "Session.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/DateTime.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/MethodDef.h"
#include "com/vantor/pelk/tirsa/api/Parameter.h"
#include "com/vantor/pelk/tirsa/api/ParameterDef.h"
#include "com/vantor/pelk/tirsa/api/ParameterSet.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/api/Value.h"

namespace com::vantor::pelk::tirsa::xmlreader {

using com::vantor::pelk::bexl::sys::StackTrack;
using masking::refuse;
using masking::systemNameOf;

namespace {

const char SERVICE_CLASS[] = "VANTOR_StorageConfigurationService";

// "<handler>: <text> @", a line feed and the trace.
void logCaught(const char* handler, const api::Exception& e)
{
    methodlog::exception(__FILE__, __LINE__, std::string(handler) + ": ", e);
}

// The parameter when the call gave it. Where a handler reads the first
// element of an array, an array without elements counts as not given.
const api::Value* given(const api::ParameterSet& parameters, const char* name,
                        bool emptyArrayIsAbsent)
{
    const api::Parameter* found = parameters.find(name);
    if (found == nullptr)
        return nullptr;
    const api::Value& value = found->getValue();
    if (emptyArrayIsAbsent && value.isArray() && value.getArray().empty())
        return nullptr;
    return &value;
}

// A reference a client sent, which may name nothing.
api::InstanceRef present(const api::InstanceRef& reference, const char* name)
{
    if (!reference)
        refuse(std::string(name) + " is a null reference");
    return reference;
}

// The first reference of a reference array; a single reference stands for
// an array of one.
api::InstanceRef firstReference(const api::Value& value, const char* name)
{
    if (!value.isArray())
        return present(value.getReference(), name);
    const api::Value::InstanceVector refs = value.getReferenceArray();
    if (refs.empty())
        refuse("empty reference array");
    return present(refs.front(), name);
}

// The InstanceID of the last member of VantorCollections, or "".
std::string groupName(const api::ParameterSet& parameters)
{
    std::string group;
    const api::Value* collections = given(parameters, "VantorCollections", false);
    if (collections == nullptr)
        return group;
    for (const api::InstanceRef& member : collections->getReferenceArray()) {
        if (!member)
            refuse("null member of VantorCollections");
        group = member->getProperty("InstanceID").getValue().getString();
        if (methodlog::debugging())
            methodlog::debug(__FILE__, __LINE__, "T3 gname " + group);
    }
    return group;
}

// The current time in microseconds since the epoch, at least 10 digits.
std::string microsecondsName()
{
    std::string text = std::to_string(api::DateTime::getCurrentDateTime().getTime());
    if (text.size() < 10)
        text.insert(0, 10 - text.size(), '0');
    return text;
}

// Adds the output parameter Job, defined by the method of the service class.
void addJob(Session& session, api::ParameterSet& parameters, const std::string& method,
            const api::InstanceRef& job)
{
    const api::ClassDef* service = session.findClass(SERVICE_CLASS, true);
    if (service == nullptr)
        throw api::Exception(0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_NOT_FOUND, 0, 0,
                             std::string("class ") + SERVICE_CLASS + " not found");
    const api::ParameterDef& definition = service->getMethod(method, false).getParameter("Job");
    parameters.add(api::Parameter(definition, api::Value(job, api::Type::TYPE_REFERENCE)));
}

// A job the handler changed goes to the persistent cache again.
void persist(CallStores& change, Session& session, const api::InstanceRef& instance)
{
    if (!instance || !Session::getPersistOperation())
        return;
    session.cacheInstance(change, instance, true, 1);
    session.flushCachedInstances(change);
}

// The volumes the job deletes as it ends, by their position among the
// elements given: each the array holds is recorded for it; any other is
// passed over, its position still counting.
void recordDeletions(CallStores& change, Session& session, const api::InstanceRef& job,
                     const api::Value::InstanceVector& elements)
{
    const std::string jobPath = job->instanceName();
    for (std::size_t n = 1; n <= elements.size(); ++n) {
        const std::string path = elements[n - 1] ? elements[n - 1]->instanceName() : "";
        if (!path.empty() && session.knownVolume(change, session.registeredIdOf(path)))
            session.AddInstanceRefToJobVolRefMap(change, jobPath + "dev=" + std::to_string(n), path);
        else
            methodlog::error(__FILE__, __LINE__, "delete volume  not found ");
    }
    change.set(job, "JobStatus", api::Value(std::to_string(elements.size()), api::Type::TYPE_STRING));
    persist(change, session, job);
}

[[noreturn]] void failOnDemand(const std::string& text)
{
    throw api::Exception(6, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_FAILED, 0, 0,
                         "ERROR  Fail on Demand " + text + "\n");
}

// One pending failure under the key is used up; false when none was.
bool takeFailure(Session& session, const std::string& key, bool logCount)
{
    const unsigned short count = session.takeFailOnDemandOperation(key);
    if (logCount && methodlog::debugging())
        methodlog::debug(__FILE__, __LINE__, "failOnDemand count " + std::to_string(count));
    return count != 0;
}

// The answer of a handler whose guarded work ran to its end or was cut
// short.
api::Value answer(bool completed)
{
    return api::Value(static_cast<int32_t>(completed ? 4096 : 4), api::Type::TYPE_SINT32);
}

api::Value invalidParameter()
{
    return api::Value(static_cast<int32_t>(5), api::Type::TYPE_SINT32);
}

bool isPool(Session& session, const api::InstanceRef& element)
{
    const api::ClassDef* poolClass = session.findClass("CIM_StoragePool", true);
    return poolClass != nullptr && element->getClass().isA(*poolClass);
}

// Why a modification of the element to that size is refused: 5 for no
// element or none the array holds as a volume, 4097 (size not supported)
// for a volume smaller than it is; 0 when it is taken, the array's volume
// then in volume.
int32_t resizeRefusal(CallStores& change, Session& session, const api::InstanceRef& element, uint64_t size,
                      api::InstanceRef& volume)
{
    if (!element) {
        methodlog::error(__FILE__, __LINE__, "neither InPool nor TheElement");
        return 5;
    }
    const api::ClassDef* volumeClass = session.findClass("CIM_StorageVolume", true);
    volume = volumeClass != nullptr && element->getClass().isA(*volumeClass)
                 ? session.knownVolume(change, session.registeredIdOf(element->instanceName()))
                 : api::InstanceRef();
    if (!volume) {
        methodlog::error(__FILE__, __LINE__, "TheElement is no volume: " + element->instanceName());
        return 5;
    }
    const uint64_t blocks = Session::blocksFor(size);
    if (blocks <= UINT64_MAX / 512 && blocks * 512 < Session::volumeBytes(volume)) {
        methodlog::error(__FILE__, __LINE__, "a volume does not shrink: " + element->instanceName());
        return 4097;
    }
    return 0;
}

}  // namespace

api::Value Instance::invokeMethodCreateOrModifyElementFromStoragePool(CallStores& change,
                                                                      api::ParameterSet& parameters)
{
    StackTrack track("invokeMethodCreateOrModifyElementFromStoragePool()", CLASS_NAME,
                     NAMESPACE_NAME, __LINE__);
    Session& session = simulatedSession(getSession());
    bool completed = true;
    try {
        api::InstanceRef pool;
        if (const api::Value* inPool = given(parameters, PARAM_NAME_InPool, true)) {
            pool = present(inPool->getReference(), PARAM_NAME_InPool);
            if (!isPool(session, pool)) {
                methodlog::error(__FILE__, __LINE__, "InPool is no pool: " + pool->instanceName());
                return invalidParameter();
            }
            session.AddInstanceRefToInstIDMap(change, pool->instanceName(), pool);
        }
        api::Value elementName(microsecondsName(), api::Type::TYPE_STRING);
        if (const api::Value* name = given(parameters, PARAM_NAME_ElementName, false)) {
            elementName = *name;
            if (methodlog::debugging())
                methodlog::debug(__FILE__, __LINE__, "vol name " + elementName.toString());
        }
        const std::string group = groupName(parameters);
        if (const api::Value* type = given(parameters, PARAM_NAME_ElementType, false))
            (void)type->getUint16();
        const api::Value* sizeValue = given(parameters, PARAM_NAME_Size, true);
        if (sizeValue == nullptr) {
            methodlog::error(__FILE__, __LINE__, "Size is null..");
            return invalidParameter();
        }
        const uint64_t size = sizeValue->getUint64();
        if (size == 0) {
            methodlog::error(__FILE__, __LINE__, "Size is 0..");
            return invalidParameter();
        }
        std::string count = "1";
        if (const api::Value* number = given(parameters, "VantorNumberOfDevices", false))
            count = std::to_string(number->getUint32());

        // An element given is modified, whether or not the pool is named
        // too; a pool named beside it must be the element's own. Checked
        // before the job is made, so that a refused call leaves none.
        api::InstanceRef target = pool;
        const api::Value* element = given(parameters, "TheElement", false);
        if (element != nullptr && element->isNull())
            element = nullptr;
        if (element != nullptr || !pool) {
            api::InstanceRef named;
            if (element != nullptr)
                named = present(element->getReference(), "TheElement");
            api::InstanceRef volume;
            const int32_t refused = resizeRefusal(change, session, named, size, volume);
            if (refused != 0)
                return api::Value(refused, api::Type::TYPE_SINT32);
            refuseWhileBeingDeleted(session, volume);
            if (pool) {
                const api::InstanceRef own = session.poolOfVolume(change, volume);
                if (!own || session.registeredIdOf(own->instanceName()) !=
                                session.registeredIdOf(pool->instanceName())) {
                    methodlog::error(__FILE__, __LINE__,
                                     "InPool " + pool->instanceName() + " is not the pool of " +
                                         volume->instanceName());
                    return invalidParameter();
                }
            }
            target = named;
            // The volume is resized: count and name are those of the volume.
            count = "1";
        }
        api::InstanceRef job = createJob(change, Session::createVolume);
        change.set(job, "JobStatus", api::Value(count, api::Type::TYPE_STRING));
        change.set(job, "Name", api::Value(target->instanceName(), api::Type::TYPE_STRING));
        change.set(job, "OtherRecoveryAction",
                         api::Value(std::to_string(size), api::Type::TYPE_STRING));
        change.set(job, "ElementName", elementName);
        change.set(job, "MethodName", api::Value(group, api::Type::TYPE_STRING));
        job->assurePopulated();
        session.AddInstanceRefToInstIDMap(change, job->instanceName(), job);
        persist(change, session, job);
        addJob(session, parameters, METH_NAME_CreateOrModifyElementFromStoragePool, job);
    } catch (const DeletionPending&) {
        throw;
    } catch (const api::Exception& e) {
        logCaught("invokeMethodCreateOrModifyElementFromStoragePool", e);
        completed = false;
    }
    const std::string key =
        systemNameOf(*this) + "+" + METH_NAME_CreateOrModifyElementFromStoragePool;
    if (takeFailure(session, key, true)) {
        if (methodlog::debugging())
            methodlog::debug(__FILE__, __LINE__, "set failed for " + key);
        failOnDemand(METH_NAME_CreateOrModifyElementFromStoragePool + std::string(" "));
    }
    return answer(completed);
}

api::Value Instance::invokeMethodVantorCreateMultipleTypeElementsFromStoragePool(
    CallStores& change, api::ParameterSet& parameters)
{
    StackTrack track("invokeMethodVantorCreateMultipleTypeElementsFromStoragePool()", CLASS_NAME,
                     NAMESPACE_NAME, __LINE__);
    static const char HANDLER[] = "invokeMethodVantorCreateMultipleTypeElementsFromStoragePool";
    const std::string systemName = systemNameOf(*this);
    Session& session = simulatedSession(getSession());
    bool completed = true;
    try {
        api::InstanceRef pool;
        if (const api::Value* inPool = given(parameters, PARAM_NAME_InPool, true)) {
            pool = firstReference(*inPool, PARAM_NAME_InPool);
            if (!isPool(session, pool)) {
                methodlog::error(__FILE__, __LINE__, "InPool is no pool: " + pool->instanceName());
                return invalidParameter();
            }
            session.AddInstanceRefToInstIDMap(change, pool->instanceName(), pool);
        }
        const api::Value* names = given(parameters, "ElementNames", true);
        if (names != nullptr && methodlog::debugging())
            methodlog::debug(__FILE__, __LINE__,
                             "elementName: " + names->getStringArray().front());
        const api::Value* sizes = given(parameters, PARAM_NAME_Size, true);
        if (sizes == nullptr) {
            methodlog::error(__FILE__, __LINE__, "Size is null..");
            return invalidParameter();
        }
        const uint64_t size = sizes->getUint64Array().front();
        if (size == 0) {
            methodlog::error(__FILE__, __LINE__, "Size is 0..");
            return invalidParameter();
        }
        std::string count = "1";
        if (const api::Value* each =
                given(parameters, "VantorNumberOfDeviceForEachConfig", false)) {
            uint64_t sum = 0;
            for (uint32_t n : each->getUint32Array())
                sum += n;
            count = std::to_string(sum);
            if (methodlog::debugging())
                methodlog::debug(__FILE__, __LINE__, "numberOfDevices: " + count);
        }
        const std::string group = groupName(parameters);

        // Checked before the job is made, so that a refused element leaves none.
        api::InstanceRef target = pool;
        if (!target) {
            if (const api::Value* element = given(parameters, "TheElement", false))
                target = present(element->getReference(), "TheElement");
            api::InstanceRef volume;
            const int32_t refused = resizeRefusal(change, session, target, size, volume);
            if (refused != 0)
                return api::Value(refused, api::Type::TYPE_SINT32);
            refuseWhileBeingDeleted(session, volume);
        }
        api::InstanceRef job = createJob(change, Session::createVolume);
        change.set(job, "JobStatus", api::Value(count, api::Type::TYPE_STRING));
        change.set(job, "Name", api::Value(target->instanceName(), api::Type::TYPE_STRING));
        change.set(job, "OtherRecoveryAction",
                         api::Value(std::to_string(size), api::Type::TYPE_STRING));
        change.set(job, "ElementName", api::Value("xx", api::Type::TYPE_STRING));
        if (names != nullptr)
            change.set(job, "ElementNames", *names);
        change.set(job, "MethodName", api::Value(group, api::Type::TYPE_STRING));
        job->assurePopulated();
        session.AddInstanceRefToInstIDMap(change, job->instanceName(), job);
        persist(change, session, job);
        addJob(session, parameters, METH_NAME_CreateOrModifyElementFromStoragePool, job);
    } catch (const DeletionPending&) {
        throw;
    } catch (const api::Exception& e) {
        logCaught(HANDLER, e);
        completed = false;
    }
    if (takeFailure(session, systemName + "+" + HANDLER, false)) {
        if (methodlog::debugging())
            methodlog::debug(__FILE__, __LINE__,
                             "set failed for " + systemName + Session::sharedText(Session::PLUS) +
                                 HANDLER);
        failOnDemand("CreateMultipleTypeElementsFromStoragePool");
    }
    return answer(completed);
}

api::Value Instance::invokeMethodReturnToStoragePool(CallStores& change, api::ParameterSet& parameters)
{
    StackTrack track("invokeMethodReturnToStoragePool()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    std::string systemName;
    Session& session = simulatedSession(getSession());
    bool completed = true;
    try {
        std::vector<api::InstanceRef> elements;
        if (const api::Value* element = given(parameters, "TheElement", false)) {
            elements.push_back(present(element->getReference(), "TheElement"));
            if (methodlog::debugging())
                methodlog::debug(__FILE__, __LINE__,
                                 "request to delete volume : " + elements.back()->instanceName());
        } else if (const api::Value* list = given(parameters, "TheElements", false)) {
            for (const api::InstanceRef& volume : list->getReferenceArray())
                elements.push_back(present(volume, "TheElements"));
        } else {
            return invalidParameter();
        }
        for (const api::InstanceRef& element : elements) {
            systemName = systemNameOf(*element);
            refuseDeletionWhileInUse(session, element);
        }
        // The job deletes them as it ends: until then they are listed, and
        // a job that fails leaves them whole.
        api::InstanceRef job = createJob(change, Session::deleteVolume);
        recordDeletions(change, session, job, elements);
        addJob(session, parameters, "ReturnToStoragePool", job);
    } catch (const DeletionPending&) {
        throw;
    } catch (const api::Exception& e) {
        logCaught("invokeMethodReturnToStoragePool", e);
        completed = false;
    }
    // A count stored under either name serves both, and both go down.
    const std::string first = systemName + "+ReturnToStoragePool";
    const std::string second = systemName + "+ReturnElementsToStoragePool";
    unsigned short count = session.takeFailOnDemandOperation(first);
    if (count != 0) {
        session.setFailOnDemandOperation(second, static_cast<unsigned short>(count - 1));
    } else if ((count = session.takeFailOnDemandOperation(second)) != 0) {
        session.setFailOnDemandOperation(first, static_cast<unsigned short>(count - 1));
    }
    if (count != 0)
        failOnDemand("ReturnToStoragePool");
    return answer(completed);
}

api::Value Instance::invokeMethodVantorReturnToStoragePool(CallStores& change, api::ParameterSet& parameters)
{
    StackTrack track("invokeMethodVantorReturnToStoragePool()", CLASS_NAME, NAMESPACE_NAME,
                     __LINE__);
    Session& session = simulatedSession(getSession());
    const api::Value* elements = given(parameters, "TheElements", false);
    if (elements == nullptr)
        return invalidParameter();
    bool completed = true;
    try {
        for (const api::InstanceRef& element : elements->getReferenceArray())
            if (element)
                refuseDeletionWhileInUse(session, element);
        api::InstanceRef job = createJob(change, Session::deleteVolume);
        recordDeletions(change, session, job, elements->getReferenceArray());
        addJob(session, parameters, METH_NAME_VantorReturnToStoragePool, job);
    } catch (const DeletionPending&) {
        throw;
    } catch (const api::Exception& e) {
        logCaught("invokeMethodVantorReturnToStoragePool", e);
        completed = false;
    }
    const std::string key = systemNameOf(*this) + "+" + METH_NAME_VantorReturnToStoragePool;
    if (takeFailure(session, key, false))
        failOnDemand(METH_NAME_VantorReturnToStoragePool);
    return answer(completed);
}

api::Value Instance::invokeMethodVantorBindElement(CallStores& change, api::ParameterSet& parameters)
{
    StackTrack track("invokeMethodVantorBindElement()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    static const char METHOD[] = "VantorBindElement";
    Session& session = simulatedSession(getSession());
    bool completed = true;
    try {
        api::InstanceRef job = createJob(change, METHOD);
        addJob(session, parameters, METHOD, job);
    } catch (const api::Exception& e) {
        logCaught("invokeMethodVantorBindElement", e);
        completed = false;
    }
    const std::string key = systemNameOf(*this) + "+" + METHOD;
    if (takeFailure(session, key, false))
        failOnDemand(METHOD);
    return answer(completed);
}

}  // namespace com::vantor::pelk::tirsa::xmlreader
