// Protocol controllers of the Farlight controller configuration service:
// exposing volumes (by logical-unit name) and initiators (by port ID)
// through a controller, hiding volumes again and forgetting a controller's
// system entry and volume lists. Initiators are the hardware identifiers
// the registration methods made.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>

#include "Instance/Instance.h"
#include "Instance/MaskingSupport.h"
#include "Session.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/api/Value.h"

namespace com::vantor::pelk::tirsa::xmlreader {

using com::vantor::pelk::bexl::sys::StackTrack;
using namespace masking;

namespace {

const char CONTROLLER_CLASS[] = "Farl_LunMaskingSCSIProtocolController";

api::Value text(const std::string& s)
{
    return api::Value(s, api::Type::TYPE_STRING);
}

std::string volumePath(const std::string& lu, const std::string& systemName)
{
    return "root/vantor:Farl_StorageVolume%CreationClassName=Farl_StorageVolume%DeviceID=" + lu +
           "%SystemCreationClassName=Farl_StorageSystem%SystemName=" + systemName;
}

std::string upper(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

// The controller the call names: the first of ProtocolControllers, which
// must be a protocol controller of this family.
api::InstanceRef namedController(const Session& session, const api::ParameterSet& parameters,
                                 const char* name)
{
    const api::InstanceRef controller = firstReference(*given(parameters, name), name);
    requireKind(session, controller, CONTROLLER_CLASS, name);
    return controller;
}

}  // namespace

api::Value Instance::invokeMethodExposePaths(CallStores& change, api::ParameterSet& parameters)
{
    StackTrack track("invokeMethodExposePaths()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    Session& session = simulatedSession(getSession());
    requireClass(session, CLASS_NAME_Farl_ControllerConfigurationService);
    const std::string systemName = systemNameOf(*this);
    const bool extend = given(parameters, PARAM_NAME_ProtocolControllers) != nullptr;
    if (extend && noFirstElement(parameters, PARAM_NAME_ProtocolControllers)) {
        methodlog::error(__FILE__, __LINE__, "invokeMethodExposePaths: no ProtocolControllers");
        return sint32Value(5);
    }
    // Checked before any list changes: a call naming something else than a
    // controller fails without leaving half its work behind.
    api::InstanceRef controller;
    if (extend)
        controller = namedController(session, parameters, PARAM_NAME_ProtocolControllers);
    std::string elementName;
    if (const api::Value* name = given(parameters, "VantorElementName"))
        elementName = name->getString();

    if (const api::Value* luNames = given(parameters, PARAM_NAME_LUNames)) {
        for (const std::string& lu : luNames->getStringArray())
            refuseWhileBeingDeleted(session, session.GetInstanceRefFromInstIDMap(volumePath(lu, systemName)));
        for (const std::string& lu : luNames->getStringArray()) {
            const std::string path = volumePath(lu, systemName);
            const api::InstanceRef volume = session.GetInstanceRefFromInstIDMap(path);
            if (!volume) {
                methodlog::error(__FILE__, __LINE__, "farlight volume not found for export " + path);
                continue;
            }
            session.InsertTostrVecRefMap(change, elementName + "-volume", volume);
            session.InsertTostrVecRefMap(change, elementName, volume);
        }
    }

    if (extend) {
        const std::string pcId = controller->getProperty("DeviceID").getValue().getString();
        const std::string plus = Session::sharedText(Session::PLUS);
        if (const api::Value* ports = given(parameters, "InitiatorPortIDs")) {
            for (std::string s : ports->getStringArray()) {
                const bool iscsi = s.find("iqn") != std::string::npos;
                if (!iscsi) {
                    const std::size_t colon = s.find(':');
                    if (colon != std::string::npos)
                        s.erase(colon, 1);
                }
                debug(__LINE__, "initiator : " + s);
                for (const api::InstanceRef& target : session.getStrVecRefMap(s + "-twwn")) {
                    if (!target)
                        continue;
                    const std::string targetName = textOrEmpty(target, "Name");
                    bool present = false;
                    for (const api::InstanceRef& port : session.getStrVecRefMap(pcId + "-twwn"))
                        present = present || (port && textOrEmpty(port, "Name").find(targetName) !=
                                                          std::string::npos);
                    if (!present)
                        session.InsertTostrVecRefMap(change, pcId + "-twwn", target);
                }
                if (iscsi)
                    s = upper(s);
                const std::string path = "root/vantor:QX_StorageHardwareID%InstanceID=" +
                                         std::string(iscsi ? "I" : "W") + plus + s;
                const api::InstanceRef hid = session.GetInstanceRefFromInstIDMap(path);
                if (!hid) {
                    methodlog::error(__FILE__, __LINE__,
                                     "export initiator StorageHardwareID not found: " + path);
                    continue;
                }
                change.set(hid, "StorageID", text(s));
                methodlog::error(__FILE__, __LINE__,
                                 "export StorageHardwareID found: " + hid->instanceName());
                debug(__LINE__, "found existing initiators for view " + pcId + "-initiators " +
                                    std::to_string(session.getStrVecRefMap(pcId + "-initiators")
                                                       .size()));
                session.InsertTostrVecRefMap(change, pcId + "-initiators", hid);
                session.InsertTostrVecRefMap(change, systemName + "-iwwn", hid);
            }
        }
    } else {
        const api::SessionRef sessionRef = getSession();
        const api::ClassDef& type = requireClass(session, CONTROLLER_CLASS);
        api::PropertySet keys(4);
        keys.add(api::Property(requireProperty(type, "SystemCreationClassName"),
                               text("Farl_StorageSystem")));
        keys.add(api::Property(requireProperty(type, "SystemName"), text(systemName)));
        keys.add(api::Property(requireProperty(type, "DeviceID"), text(elementName)));
        keys.add(api::Property(requireProperty(type, "CreationClassName"), text(CONTROLLER_CLASS)));
        api::InstanceRef made = type.newInstance(sessionRef, keys, api::PropertySet::EMPTY);
        change.set(made, "ElementName", text(elementName));
        change.set(made, "Name", text(elementName));
        change.set(made, "VantorAdapterRole", text("MASK_VIEW"));
        change.set(made, "MaxUnitsControlled",
                          api::Value(static_cast<uint32_t>(8192), api::Type::TYPE_UINT32));
        made->assurePopulated();
        session.AddInstanceRefToInstIDMap(change, made->instanceName(), made);
        persist(change, session, made);
        api::Value out(api::Type::TYPE_REFERENCE_ARRAY);
        out.getArray().emplace_back(made, api::Type::TYPE_REFERENCE);
        addOutput(session, parameters, CLASS_NAME_Farl_ControllerConfigurationService,
                  METH_NAME_ExposePaths, PARAM_NAME_ProtocolControllers, out);
        session.InsertTostrVecRefMap(change, systemName + "-view", made);
        session.InsertTostrVecRefMap(change, elementName + "-group", made);
    }

    failOnDemand(session, systemName + "+" + METH_NAME_ExposePaths, METH_NAME_ExposePaths);
    return sint32Value(4096);
}

api::Value Instance::invokeMethodHidePaths(CallStores& change, api::ParameterSet& parameters)
{
    StackTrack track("invokeMethodHidePaths()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    static const char HANDLER[] = "invokeMethodHidePaths";
    Session& session = simulatedSession(getSession());
    if (noFirstElement(parameters, PARAM_NAME_ProtocolControllers)) {
        methodlog::error(__FILE__, __LINE__, std::string(HANDLER) + ": no ProtocolControllers");
        return sint32Value(5);
    }
    bool completed = false;
    try {
        const std::string systemName = systemNameOf(*this);
        api::InstanceRef job = createJob(change, METH_NAME_HidePaths);
        requireClass(session, CLASS_NAME_Farl_ControllerConfigurationService);
        const api::InstanceRef controller =
            namedController(session, parameters, PARAM_NAME_ProtocolControllers);
        const std::string pcId = controller->getProperty("DeviceID").getValue().getString();
        if (const api::Value* luNames = given(parameters, PARAM_NAME_LUNames)) {
            for (const std::string& lu : luNames->getStringArray()) {
                const std::string path = volumePath(lu, systemName);
                const api::InstanceRef volume = session.GetInstanceRefFromInstIDMap(path);
                if (!volume) {
                    methodlog::error(__FILE__, __LINE__,
                                     "farlight volume not found for export " + path);
                    continue;
                }
                session.RemoveItemstrVecRefMap(change, pcId + "-volume", "DeviceID", lu);
                debug(__LINE__, "remove volume from view : " + pcId + "-volume" + " " +
                                    volume->instanceName());
            }
        }
        addOutput(session, parameters, CLASS_NAME_Farl_ControllerConfigurationService,
                  METH_NAME_RemoveMembers, PARAM_NAME_Job,
                  referenceValue(job));
        const int64_t microseconds = Session::getFarlUnExportDelay() * 1000000;
        debug(__LINE__,
              "sleeping to simulate FarlUnExportDelay " + std::to_string(microseconds / 1000));
        change.waitAfterwards(microseconds / 1000);
        completed = true;
    } catch (const api::Exception& e) {
        logCaught(HANDLER, e);
    }
    const std::string systemName = systemNameOf(*this);
    failOnDemand(session, systemName + "+" + METH_NAME_HidePaths, METH_NAME_HidePaths);
    return sint32Value(completed ? 4096 : 4);
}

api::Value Instance::invokeMethodDeleteProtocolController(CallStores& change, api::ParameterSet& parameters)
{
    StackTrack track("invokeMethodDeleteProtocolController()", CLASS_NAME, NAMESPACE_NAME,
                     __LINE__);
    static const char HANDLER[] = "invokeMethodDeleteProtocolController";
    Session& session = simulatedSession(getSession());
    bool completed = false;
    try {
        api::InstanceRef job = createJob(change, METH_NAME_DeleteProtocolController);
        addOutput(session, parameters, CLASS_NAME_Farl_ControllerConfigurationService,
                  METH_NAME_RemoveMembers, PARAM_NAME_Job,
                  referenceValue(job));
        if (given(parameters, "ProtocolController") != nullptr) {
            const api::InstanceRef controller =
                namedController(session, parameters, "ProtocolController");
            const std::string pcId = controller->getProperty("DeviceID").getValue().getString();
            const std::string systemName = systemNameOf(*this);
            session.RemoveItemstrVecRefMap(change, systemName + "-view", "DeviceID", pcId);
            session.RemovestrVecRefMap(change, pcId + "-group");
            session.RemovestrVecRefMap(change, pcId + "-volume");
        }
        change.waitAfterwards(Session::getFarlUnExportDelay() * 1000000 / 2000);
        completed = true;
    } catch (const api::Exception& e) {
        logCaught(HANDLER, e);
    }
    const std::string systemName = systemNameOf(*this);
    failOnDemand(session, systemName + "+" + METH_NAME_DeleteProtocolController,
                 METH_NAME_DeleteProtocolController);
    return sint32Value(completed ? 4096 : 4);
}

}  // namespace com::vantor::pelk::tirsa::xmlreader
