// A pool's capabilities make new pool settings of the array's family. The
// settings of every array are made one at a time, persistence write
// included; only their registration in the session waits for no one.
#include <cstdint>
#include <string>

#include "Instance/Instance.h"
#include "Instance/InstanceLog.h"
#include "Instance/MaskingSupport.h"
#include "Session.h"
#include "com/vantor/pelk/bexl/mt/MutexHolder.h"
#include "com/vantor/pelk/bexl/mt/SysMutex.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/DateTime.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/MethodDef.h"
#include "com/vantor/pelk/tirsa/api/Parameter.h"
#include "com/vantor/pelk/tirsa/api/ParameterDef.h"
#include "com/vantor/pelk/tirsa/api/ParameterSet.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Value.h"

namespace com::vantor::pelk::tirsa::xmlreader {

using com::vantor::pelk::bexl::sys::StackTrack;
typedef com::vantor::pelk::bexl::mt::MutexHolder<com::vantor::pelk::bexl::mt::MutexOps> Hold;

namespace {

const char METHOD[] = "CreateSetting";

// Microseconds since the epoch, at least 9 digits.
std::string timeStamp()
{
    std::string text = std::to_string(api::DateTime::getCurrentDateTime().getTime());
    if (text.size() < 9)
        text.insert(0, 9 - text.size(), '0');
    return text;
}

// A class lookup whose failure the guarded work must not swallow.
struct SchemaLookup {
    const Session& session;
    bool failed = false;
    const api::ClassDef& operator()(const std::string& name)
    {
        failed = session.findClass(name, true) == nullptr;
        return masking::requireClass(session, name);
    }
};

}  // namespace

api::Value Instance::invokeMethodCreateSetting(CallStores& change, api::ParameterSet& parameters)
{
    StackTrack track("invokeMethodCreateSetting()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    Session& session = simulatedSession(getSession());
    SchemaLookup lookup{session};
    api::InstanceRef setting;
    bool completed = true;
    {
        Hold hold(mutex50->acquire());
        try {
            const api::ClassDef* settingClass = &lookup("Corv_StoragePoolSetting");
            const std::string capabilities = getProperty("InstanceID").getValue().getString();
            if (methodlog::debugging())
                methodlog::debug(__FILE__, __LINE__, "create settings for " + capabilities);
            if (capabilities.find("FARL") != std::string::npos)
                settingClass = &lookup("Farl_StoragePoolSetting");
            const std::string stamp = timeStamp();
            const std::string& plus = Session::PLUS;
            const std::string prefix = split(capabilities, plus, 0);
            const std::string rest = split(capabilities, plus, 4);
            if (methodlog::debugging())
                methodlog::debug(__FILE__, __LINE__, "create settings using " + rest);
            const std::string id =
                prefix + plus + "D" + plus + "T" + plus + stamp + plus + rest;
            if (methodlog::debugging())
                methodlog::debug(__FILE__, __LINE__, "create settings using " + id);

            const api::PropertyDef* idDefinition = settingClass->findProperty("InstanceID", false);
            if (idDefinition == nullptr)
                throw api::Exception(6, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_NOT_FOUND, 0,
                                     0, "InstanceID not found\n");
            api::PropertySet keys(1);
            keys.add(api::Property(*idDefinition, masking::stringValue(id)));
            setting = NewInstance(getSession(), *settingClass, keys, api::PropertySet::EMPTY);
            typedef api::Value::uint16 U16;
            change.set(setting, "ThinProvisionedPoolType",
                                 api::Value(static_cast<U16>(7), api::Type::TYPE_UINT16));
            change.set(setting, "VantorUniqueID", masking::stringValue(stamp));
            change.set(setting, "VantorRaidLevel",
                                 masking::stringValue("Setting for storage pool on " + prefix));
            change.set(setting, "VantorStorageSettingType",
                                 api::Value(static_cast<U16>(1), api::Type::TYPE_UINT16));
            change.set(setting, "VantorPottedSetting", api::Value(false, api::Type::TYPE_BOOLEAN));
            change.set(setting, "VantorRaidGroupLUN", api::Value(false, api::Type::TYPE_BOOLEAN));
            change.set(setting, "InitialStorageTierMethodology",
                                 api::Value(static_cast<U16>(6), api::Type::TYPE_UINT16));
            setting->assurePopulated();
            masking::persist(change, session, setting);
            parameters.add(api::Parameter(lookup("Farl_StoragePoolCapabilities")
                                              .getMethod(METHOD, false)
                                              .getParameter("NewSetting"),
                                          api::Value(setting, api::Type::TYPE_REFERENCE)));
        } catch (const api::Exception& e) {
            if (lookup.failed)
                throw;
            methodlog::exception(__FILE__, __LINE__, "invokeMethodCreateSetting: ", e);
            completed = false;
        }
    }
    if (completed)
        session.AddInstanceRefToInstIDMap(change, setting->instanceName(), setting);
    // Counted under the method's name alone, for every array at once.
    if (session.takeFailOnDemandOperation(METHOD) != 0)
        return masking::sint32Value(4);
    return masking::sint32Value(completed ? 0 : 4);
}

}  // namespace com::vantor::pelk::tirsa::xmlreader
