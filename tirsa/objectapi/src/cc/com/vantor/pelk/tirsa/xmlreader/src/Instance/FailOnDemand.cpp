// Forced failures: the session's table of calls still to fail, keyed by a
// system's name, "+" and a method, and the test methods that fill it and
// that always fail. The table has a lock of its own, and using a count up
// is one step under it, so concurrent callers never use one count twice.
#include <mutex>
#include <string>

#include "Instance/Instance.h"
#include "Instance/InstanceLog.h"
#include "Session.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Parameter.h"
#include "com/vantor/pelk/tirsa/api/ParameterSet.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/Type.h"
#include "com/vantor/pelk/tirsa/api/Value.h"

namespace com::vantor::pelk::tirsa::xmlreader {

namespace {

using com::vantor::pelk::bexl::sys::StackTrack;

const char NOT_APPLICABLE[] = "NotApplicable";
const char PARAM_MethodName[] = "MethodName";
const char PARAM_Count[] = "Count";

api::Value sint32Value(int32_t value)
{
    return api::Value(static_cast<api::Value::sint32>(value), api::Type::TYPE_SINT32);
}

}  // namespace

// ---------------------------------------------------------------- the table

void Session::setFailOnDemandOperation(const std::string& key, unsigned short count)
{
    StackTrack track("setFailOnDemandOperation()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    std::lock_guard<std::mutex> hold(failOnDemandLock);
    if (count == 0)
        failOnDemandMap.erase(key);
    else
        failOnDemandMap[key] = count;
}

unsigned short Session::getFailOnDemandOperation(const std::string& key) const
{
    StackTrack track("getFailOnDemandOperation()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    unsigned short count = 0;
    {
        std::lock_guard<std::mutex> hold(failOnDemandLock);
        const auto found = failOnDemandMap.find(key);
        if (found == failOnDemandMap.end())
            return 0;
        count = found->second;
    }
    methodlog::debug(__FILE__, __LINE__, "FailOnDemand set for " + key);
    return count;
}

std::string Session::getFailOnDemandOperation()
{
    return sharedText(failed_operation);
}

unsigned short Session::takeFailOnDemandOperation(const std::string& key)
{
    StackTrack track("takeFailOnDemandOperation()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    unsigned short count = 0;
    {
        std::lock_guard<std::mutex> hold(failOnDemandLock);
        const auto found = failOnDemandMap.find(key);
        if (found == failOnDemandMap.end())
            return 0;
        count = found->second;
        if (count <= 1)
            failOnDemandMap.erase(found);
        else
            found->second = static_cast<unsigned short>(count - 1);
    }
    methodlog::debug(__FILE__, __LINE__, "FailOnDemand set for " + key);
    return count;
}

// ---------------------------------------------------------------- consumers

std::string Instance::failOnDemandKey(const std::string& method) const
{
    return getProperty(PARAM_NAME_SystemName).getValue().getString() + "+" + method;
}

unsigned short Instance::takeFailOnDemand(const std::string& key) const
{
    return simulatedSession(getSession()).takeFailOnDemandOperation(key);
}

// ---------------------------------------------------------------- methods

api::Value Instance::invokeMethodSetFailOnDemand(CallStores& /*change*/, api::ParameterSet& parameters)
{
    StackTrack track("invokeMethodSetFailOnDemand()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    try {
        const std::string systemName = getProperty(PARAM_NAME_SystemName).getValue().getString();
        std::string key = NOT_APPLICABLE;
        if (const api::Parameter* method = parameters.find(PARAM_MethodName))
            key = systemName + "+" + method->getValue().getString();
        unsigned short count = 0;
        if (const api::Parameter* given = parameters.find(PARAM_Count))
            count = given->getValue().getUint16();
        simulatedSession(getSession()).setFailOnDemandOperation(key, count);
        if (methodlog::debugging())
            methodlog::debug(__FILE__, __LINE__,
                             "setFailOnDemand  methodname " + key + " " + std::to_string(count));
    } catch (const api::Exception& e) {
        methodlog::exception(__FILE__, __LINE__, "", e);
    }
    return sint32Value(0);
}

api::Value Instance::invokeMethodGetErrors(CallStores& /*change*/, api::ParameterSet& /*parameters*/)
{
    StackTrack track("invokeMethodGetErrors()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    throw api::Exception(6, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_FAILED, 0, 0,
                         "GetErrors \n");
}

api::Value Instance::invokeMethodLomarRemoveMembers(CallStores& /*change*/, api::ParameterSet& /*parameters*/)
{
    StackTrack track("invokeMethodLomarRemoveMembers()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    return sint32Value(0);
}

}  // namespace com::vantor::pelk::tirsa::xmlreader
