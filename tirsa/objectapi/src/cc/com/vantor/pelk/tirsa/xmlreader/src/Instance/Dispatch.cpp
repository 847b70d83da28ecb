// The extrinsic-method dispatcher: the instance's class picks the groups of
// the method table, the method name (any case) picks the row, and the row's
// handler answers. Every group is tested, so a class in two groups runs one
// handler per group and the last value stands.
#include <strings.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "CallStores.h"
#include "Instance/Instance.h"
#include "Instance/InstanceLog.h"
#include "Instance/MethodTable.h"
#include "Session.h"
#include "com/vantor/pelk/bexl/mt/MutexHolder.h"
#include "com/vantor/pelk/bexl/mt/SysMutex.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Iterator.h"
#include "com/vantor/pelk/tirsa/api/Parameter.h"
#include "com/vantor/pelk/tirsa/api/ParameterSet.h"
#include "com/vantor/pelk/tirsa/api/Value.h"

namespace com::vantor::pelk::tirsa::xmlreader {

namespace {

using com::vantor::pelk::bexl::sys::StackTrack;
typedef com::vantor::pelk::bexl::mt::MutexHolder<com::vantor::pelk::bexl::mt::MutexOps> Hold;

bool sameName(const std::string& asked, const char* row)
{
    return ::strcasecmp(asked.c_str(), row) == 0;
}

// A method's answer that tells its caller it failed: a code other than 0
// (done) and 4096 (a job started).
bool toldFailure(const api::Value& answer)
{
    if (!answer.isAssigned() || answer.isArray())
        return false;
    switch (answer.getType().getType()) {
    case api::Type::TYPE_SINT32:
        return answer.getSint32() != 0 && answer.getSint32() != 4096;
    case api::Type::TYPE_UINT32:
        return answer.getUint32() != 0 && answer.getUint32() != 4096;
    case api::Type::TYPE_UINT16:
        return answer.getUint16() != 0 && answer.getUint16() != 4096;
    default:
        return false;
    }
}

std::vector<std::string> namesOf(const api::ParameterSet& parameters)
{
    std::vector<std::string> names;
    for (CI_AutoPtr_U<api::ConstParameterIterator> all = parameters.getAll(); all->hasNext();)
        names.push_back(all->next().getName());
    return names;
}

}  // namespace

api::Value dispatchMethod(const Session& session, const api::ClassDef& type,
                          const std::string& method, const std::vector<ClassGroup>& groups,
                          const std::vector<MethodRow>& everyClass, const MethodRunner& run)
{
    api::Value result;
    for (const ClassGroup& group : groups) {
        const api::ClassDef* groupClass = session.findClass(group.className, true);
        if (groupClass == nullptr || !type.isA(*groupClass))
            continue;
        std::unique_ptr<Hold> statistics;
        if (group.underStatisticsLock)
            statistics.reset(new Hold(Instance::mutex40->acquire()));
        bool firstTest = true;
        for (const MethodRow& row : group.methods) {
            const bool equal = sameName(method, row.method);
            if (firstTest && group.logsSupportedOperations)
                methodlog::debug(__FILE__, __LINE__, "GetSupportedOperations called 1 !!");
            firstTest = false;
            if (equal) {
                run(row, result);
                break;
            }
        }
    }
    for (const MethodRow& row : everyClass) {
        if (sameName(method, row.method)) {
            run(row, result);
            break;
        }
    }
    return result;
}

api::Value Instance::invokeMethod(const std::string& name, api::ParameterSet& parameters)
{
    StackTrack track("invokeMethod()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    Session& session = simulatedSession(getSession());
    // A provider started again from its cache file may be asked a method
    // first: what the file holds is registered before the handler looks.
    session.Initialize();
    // A method's changes are stored as one, at its end, one change of the
    // session at a time; one that could not be stored, or that its handler
    // left by an exception, makes nothing and answers no success.
    CallStores change(session);
    const api::Value answer = invokeMethod(change, name, parameters);
    change.commit();
    // Only once the change has ended, its jobs that take no time with it.
    change.waitOut();
    return answer;
}

api::Value Instance::invokeMethod(CallStores& change, const std::string& name, api::ParameterSet& parameters)
{
    const api::ClassDef& mine = getClass();
    if (methodlog::debugging())
        methodlog::debug(__FILE__, __LINE__,
                         "InvokeMethod - " + name + " for " + instanceName() + " " + mine.getName());
    Session& session = simulatedSession(getSession());
    // A call whose answer tells it failed keeps nothing, whatever its
    // handler did before the failure it caught: its part is taken back.
    CallStores part(change);
    const std::vector<std::string> given = namesOf(parameters);
    const api::Value answer =
        dispatchMethod(session, mine, name, methodClassGroups(), methodsOfEveryClass(),
                       [&](const MethodRow& row, api::Value& result) {
                           if (row.handler == nullptr)
                               return false;
                           result = (this->*row.handler)(part, parameters);
                           return true;
                       });
    if (!toldFailure(answer))
        return answer;
    // Nor does it hand out what it made (the job it started is gone too);
    // what it found out stays told.
    part.abandon();
    for (const std::string& output : namesOf(parameters)) {
        if (std::find(given.begin(), given.end(), output) != given.end())
            continue;
        const api::Value& out = parameters.get(output).getValue();
        if (out.isAssigned() && out.getType().getBase() == api::Type::TYPE_REFERENCE)
            parameters.remove(output);
    }
    return answer;
}

}  // namespace com::vantor::pelk::tirsa::xmlreader
