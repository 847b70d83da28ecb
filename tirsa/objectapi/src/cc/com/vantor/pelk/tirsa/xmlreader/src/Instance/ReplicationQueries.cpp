// What the replication capabilities answer without changing the array: a
// default replication setting, made for the call and kept nowhere, and the
// synchronization operations the service accepts. The same for every
// family; the output definitions come from the Corvanta capabilities.
#include <string>

#include "Instance/Instance.h"
#include "Instance/ReplicationSupport.h"
#include "Session.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/MethodDef.h"
#include "com/vantor/pelk/tirsa/api/ParameterDef.h"
#include "com/vantor/pelk/tirsa/api/Parameter.h"
#include "com/vantor/pelk/tirsa/api/ParameterSet.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Value.h"

namespace com::vantor::pelk::tirsa::xmlreader {

using com::vantor::pelk::bexl::sys::StackTrack;
using namespace replication;

namespace {

const char CAPABILITIES_CLASS[] = "Corv_ReplicationServiceCapabilities";
const char SETTING_CLASS[] = "QX_ReplicationSettingData";
const char METH_GetDefaultReplicationSettingData[] = "GetDefaultReplicationSettingData";
const char METH_GetSupportedOperations[] = "GetSupportedOperations";
const char PARAM_SupportedOperations[] = "SupportedOperations";

// The operations ModifyReplicaSynchronization takes.
const unsigned FIRST_OPERATION = 2;
const unsigned LAST_OPERATION = 23;

}  // namespace

api::Value Instance::invokeMethodGetDefaultReplicationSettingData(CallStores& change,
                                                                  api::ParameterSet& parameters)
{
    StackTrack track("invokeMethodGetDefaultReplicationSettingData()", CLASS_NAME, NAMESPACE_NAME,
                     __LINE__);
    try {
        Session& session = simulatedSession(getSession());
        const api::ClassDef& capabilities = requireClass(session, CAPABILITIES_CLASS);
        const api::ClassDef& settingClass = requireClass(session, SETTING_CLASS);
        const std::string id = getProperty("InstanceID").getValue().getString() + "+SSL";
        api::PropertySet keys(1);
        keys.add(api::Property(settingClass.getProperty("InstanceID", false), stringValue(id)));
        const api::InstanceRef setting =
            NewInstance(api::SessionRef(&session), settingClass, keys, keys);
        change.set(setting, "VantorConsistencyExempt", api::Value(false, api::Type::TYPE_BOOLEAN));
        change.set(setting, "ConsistencyExempt", api::Value(false, api::Type::TYPE_BOOLEAN));
        setting->assurePopulated();
        const api::ParameterDef& definition =
            capabilities.getMethod(METH_GetDefaultReplicationSettingData, false)
                .getParameter("DefaultInstance");
        api::Parameter output(definition, api::Value(setting, api::Type::TYPE_REFERENCE));
        debug(__LINE__, "GetDefaultReplicationSettingData " + setting->instanceName());
        parameters.add(output);
    } catch (const api::Exception& e) {
        logCaught("invokeMethodGetDefaultReplicationSettingData", e);
        return sint32Value(4);
    } catch (const char* thrown) {
        debug(__LINE__, std::string("GetDefaultReplicationSettingData thrown: ") + thrown);
        return sint32Value(4);
    } catch (...) {
        debug(__LINE__, "GetDefaultReplicationSettingData failed");
        return sint32Value(4);
    }
    return sint32Value(0);
}

api::Value Instance::invokeMethodGetSupportedOperations(CallStores& /*change*/, api::ParameterSet& parameters)
{
    StackTrack track("invokeMethodGetSupportedOperations()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    try {
        Session& session = simulatedSession(getSession());
        const api::ClassDef& capabilities = requireClass(session, CAPABILITIES_CLASS);
        api::Value operations(api::Type::TYPE_UINT16_ARRAY);
        for (unsigned code = FIRST_OPERATION; code <= LAST_OPERATION; ++code)
            operations.getArray().push_back(u16(code));
        // An instance of both capability classes is answered twice; the
        // caller gets one list.
        if (parameters.find(PARAM_SupportedOperations) == nullptr)
            parameters.add(api::Parameter(capabilities.getMethod(METH_GetSupportedOperations, false)
                                              .getParameter(PARAM_SupportedOperations),
                                          operations));
    } catch (const api::Exception& e) {
        logCaught("invokeMethodGetSupportedOperations", e);
        return sint32Value(4);
    } catch (const char* thrown) {
        debug(__LINE__, std::string("GetSupportedOperations thrown: ") + thrown);
        return sint32Value(4);
    } catch (...) {
        debug(__LINE__, "GetSupportedOperations failed");
        return sint32Value(4);
    }
    return sint32Value(0);
}

}  // namespace com::vantor::pelk::tirsa::xmlreader
