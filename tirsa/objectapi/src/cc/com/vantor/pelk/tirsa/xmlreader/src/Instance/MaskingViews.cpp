// Masking views of the Corvanta controller configuration service: a view
// joins a device, a target and an initiator group of one system, and its
// deletion takes the initiator and port groups' relations with it where
// the view was their last user. Device groups only lose the view.
#include <cstdint>
#include <string>

#include "CallStores.h"
#include "Instance/Instance.h"
#include "Instance/MaskingSupport.h"
#include "Session.h"
#include "com/vantor/pelk/bexl/mt/MutexHolder.h"
#include "com/vantor/pelk/bexl/mt/SysMutex.h"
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
typedef com::vantor::pelk::bexl::mt::MutexHolder<com::vantor::pelk::bexl::mt::MutexOps> Hold;

namespace {

const char VIEW_CLASS[] = "Corv_LunMaskingView";

api::Value text(const std::string& s)
{
    return api::Value(s, api::Type::TYPE_STRING);
}

// The InstanceID of the first group the parameter names.
std::string firstGroupId(const api::ParameterSet& parameters, const char* name,
                         api::InstanceRef& group)
{
    group = firstReference(*given(parameters, name), name);
    return group->getProperty("InstanceID").getValue().getString();
}

}  // namespace

void masking::deleteView(CallStores& change, Session& session, const std::string& systemName,
                         const api::InstanceRef& view,
                         Session::InstanceVector& gone)
{
    const std::string viewId = view->getProperty("DeviceID").getValue().getString();
    for (const api::InstanceRef& group : session.getStrVecRefMap(viewId + "-Igroup")) {
        if (!group)
            continue;
        const std::string cigId = idOf(group);
        if (session.getStrVecRefMap(cigId + "-groupToView").size() != 1 || !goesWithItsLastView(group))
            continue;
        const Session::InstanceVector parents = session.getStrVecRefMap(cigId + "-pgroup");
        if (!parents.empty()) {
            debug(__LINE__,
                  "parent exists do not delete IG " + std::to_string(parents.size()));
            continue;
        }
        debug(__LINE__, "auto delete CIG=" + cigId);
        for (const api::InstanceRef& child : session.getStrVecRefMap(cigId + "-Igroup")) {
            if (!child)
                continue;
            const std::string mId = idOf(child);
            for (const api::InstanceRef& parent :
                 session.getStrVecRefMap(mId + "-pgroup")) {
                if (!parent || idOf(parent) != cigId)
                    continue;
                debug(__LINE__, " remove relationship IG = " + mId + " related = " +
                                    idOf(parent));
                session.RemoveItemstrVecRefMap(change, mId + "-pgroup", "InstanceID", cigId);
                session.RemoveItemstrVecRefMap(change, mId + "-Igroup", "InstanceID", cigId);
            }
        }
        session.RemovestrVecRefMap(change, cigId + "-group");
        session.RemoveItemstrVecRefMap(change, cigId + "-groupToView", "DeviceID", viewId);
        const Session::InstanceVector hids = session.getStrVecRefMap(cigId + "-iwwn");
        debug(__LINE__,
              "get HIDs for IG " + cigId + " " + std::to_string(hids.size()));
        for (const api::InstanceRef& hid : hids) {
            if (!hid)
                continue;
            debug(__LINE__, "remove HID to IG " + hid->instanceName());
            session.RemoveItemstrVecRefMap(change, idOf(hid) + "-wwnToGroup", "InstanceID", cigId);
        }
        session.RemovestrVecRefMap(change, cigId + "-iwwn");
        session.RemovestrVecRefMap(change, cigId + "-Igroup");
        session.RemovestrVecRefMap(change, cigId + "-pgroup");
    }

    for (const api::InstanceRef& group : session.getStrVecRefMap(viewId + "-Tgroup")) {
        if (!group)
            continue;
        const std::string pgId = idOf(group);
        if (session.getStrVecRefMap(pgId + "-groupToView").size() != 1 || !goesWithItsLastView(group))
            continue;
        debug(__LINE__, "auto delete PG=" + pgId);
        session.RemovestrVecRefMap(change, pgId + "-group");
        session.RemovestrVecRefMap(change, pgId + "-pgroup");
        session.RemoveItemstrVecRefMap(change, pgId + "-groupToView", "DeviceID", viewId);
        session.RemovestrVecRefMap(change, pgId + "-twwn");
        session.RemoveInstanceRefToInstIDMap(change, group->instanceName());
    }

    for (const api::InstanceRef& group : session.getStrVecRefMap(viewId + "-group")) {
        if (group)
            session.RemoveItemstrVecRefMap(change, idOf(group) + "-groupToView", "DeviceID", viewId);
    }
    for (const api::InstanceRef& group : session.getStrVecRefMap(viewId + "-Igroup")) {
        if (!group)
            continue;
        debug(__LINE__, "remove " + idOf(group) + "-groupToView" + viewId);
        session.RemoveItemstrVecRefMap(change, idOf(group) + "-groupToView", "DeviceID", viewId);
    }
    for (const api::InstanceRef& group : session.getStrVecRefMap(viewId + "-Tgroup")) {
        if (group)
            session.RemoveItemstrVecRefMap(change, idOf(group) + "-groupToView", "DeviceID", viewId);
    }

    debug(__LINE__, "delete " + systemName + "-view" + viewId);
    session.RemoveItemstrVecRefMap(change, systemName + "-view", "DeviceID", viewId);
    for (const char* suffix : {"-initiators", "-view", "-group", "-Tgroup", "-Igroup", "-twwn"})
        session.RemovestrVecRefMap(change, viewId + suffix);

    session.RemoveInstanceRefToInstIDMap(change, view->instanceName());
    gone.push_back(view);
}

void masking::uncache(CallStores& change, Session& session, const Session::InstanceVector& gone)
{
    if (gone.empty() || !Session::getPersistOperation())
        return;
    for (const api::InstanceRef& instance : gone)
        session.uncacheInstance(change, instance);
    session.flushCachedInstances(change);
}

api::InstanceRef Instance::createView(CallStores& change, api::ParameterSet& parameters,
                                      std::string systemName)
{
    StackTrack track("createView()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    const api::SessionRef sessionRef = getSession();
    try {
        Session& session = simulatedSession(sessionRef);
        const api::ClassDef& type = requireClass(session, VIEW_CLASS);
        std::string deviceId;
        if (const api::Value* name = given(parameters, PARAM_NAME_ElementName)) {
            const api::Value copy = *name;
            deviceId = copy.getString();
        }
        api::PropertySet keys(4);
        keys.add(api::Property(requireProperty(type, "CreationClassName"), text(VIEW_CLASS)));
        keys.add(api::Property(requireProperty(type, "SystemCreationClassName"),
                               text("Corv_StorageSystem")));
        keys.add(api::Property(requireProperty(type, "DeviceID"), text(deviceId)));
        keys.add(api::Property(requireProperty(type, "SystemName"), text(systemName)));
        api::InstanceRef view = type.newInstance(sessionRef, keys, api::PropertySet::EMPTY);
        change.set(view, "ElementName", text(deviceId));
        change.set(view, "VantorAdapterRole", text("MASK_VIEW"));
        change.set(view, "Name", text(deviceId));
        change.set(view, "MaxUnitsControlled",
                          api::Value(static_cast<uint32_t>(8192), api::Type::TYPE_UINT32));
        view->assurePopulated();
        session.AddInstanceRefToInstIDMap(change, view->instanceName(), view);
        persist(change, session, view);
        session.InsertTostrVecRefMap(change, systemName + "-view", view);
        return view;
    } catch (const api::Exception& e) {
        logCaught("create view ", e);
        return api::InstanceRef();
    }
}

api::Value Instance::invokeMethodCreateMaskingView(CallStores& change, api::ParameterSet& parameters)
{
    StackTrack track("invokeMethodCreateMaskingView()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    static const char HANDLER[] = "invokeMethodCreateMaskingView";
    const std::string systemName = systemNameOf(*this);
    Session& session = simulatedSession(getSession());
    for (const char* name : {"DeviceMaskingGroup", "TargetMaskingGroup", "InitiatorMaskingGroup"}) {
        if (noFirstElement(parameters, name)) {
            methodlog::error(__FILE__, __LINE__, std::string(HANDLER) + ": no " + name);
            return sint32Value(5);
        }
    }
    bool completed = false;
    try {
        Hold hold(mutex30->acquire());
        api::InstanceRef job = createJob(change, METH_NAME_CreateMaskingView);
        api::InstanceRef deviceGroup, targetGroup, initiatorGroup;
        const std::string deviceGroupId =
            firstGroupId(parameters, "DeviceMaskingGroup", deviceGroup);
        const std::string targetGroupId =
            firstGroupId(parameters, "TargetMaskingGroup", targetGroup);
        const std::string initiatorGroupId =
            firstGroupId(parameters, "InitiatorMaskingGroup", initiatorGroup);
        const api::InstanceRef view = createView(change, parameters, systemName);
        if (!view) {
            hold.release(true);
            methodlog::error(__FILE__, __LINE__,
                             std::string(HANDLER) + ": no view made for " + job->instanceName());
        } else {
            debug(__LINE__, "create masking view " + view->instanceName());
            session.AddInstanceRefToJobVolRefMap(change, job->instanceName(), view->instanceName());
            const std::string viewId = view->getProperty("DeviceID").getValue().getString();
            session.InsertTostrVecRefMap(change, viewId + "-group", deviceGroup);
            session.InsertTostrVecRefMap(change, viewId + "-Tgroup", targetGroup);
            session.InsertTostrVecRefMap(change, viewId + "-Igroup", initiatorGroup);
            session.AddTostrVecRefMap(change, viewId + "-twwn",
                                      session.getStrVecRefMap(targetGroupId + "-twwn"));
            debug(__LINE__, "associate view to " + deviceGroupId + " " + initiatorGroupId + " " +
                                targetGroupId);
            session.InsertTostrVecRefMap(change, deviceGroupId + "-groupToView", view);
            session.InsertTostrVecRefMap(change, initiatorGroupId + "-groupToView", view);
            session.InsertTostrVecRefMap(change, targetGroupId + "-groupToView", view);
            hold.release(true);
            addOutput(session, parameters, CLASS_NAME_Corv_ControllerConfigurationService,
                      METH_NAME_CreateMaskingView, PARAM_NAME_Job,
                      referenceValue(job));
            change.waitAfterwards(Session::getCorvExportDelay() * 1000000 / 4000);
            completed = true;
        }
    } catch (const api::Exception& e) {
        logCaught(HANDLER, e);
    }
    failOnDemand(session, systemName + "+" + METH_NAME_CreateMaskingView,
                 METH_NAME_CreateMaskingView);
    return sint32Value(completed ? 4096 : 4);
}

api::Value Instance::invokeMethodDeleteMaskingView(CallStores& change, api::ParameterSet& parameters)
{
    StackTrack track("invokeMethodDeleteMaskingView()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    static const char HANDLER[] = "invokeMethodDeleteMaskingView";
    const std::string systemName = systemNameOf(*this);
    Session& session = simulatedSession(getSession());
    bool completed = false;
    // The deletion reaches the disk once, when the call's change ends: a
    // host that dies in the wait leaves the view whole there, to be deleted
    // again.
    Session::InstanceVector gone;
    try {
        if (const api::Value* given = masking::given(parameters, "ProtocolController")) {
            const api::InstanceRef view = firstReference(*given, "ProtocolController");
            requireKind(session, view, VIEW_CLASS, "ProtocolController");
            deleteView(change, session, systemName, view, gone);
        }
        api::InstanceRef job = createJob(change, METH_NAME_DeleteMaskingView);
        addOutput(session, parameters, CLASS_NAME_Corv_ControllerConfigurationService,
                  METH_NAME_DeleteMaskingView, PARAM_NAME_Job,
                  referenceValue(job));
        change.waitAfterwards(Session::getCorvUnExportDelay() * 1000000 / 1000);
        completed = true;
    } catch (const api::Exception& e) {
        logCaught(HANDLER, e);
    }
    try {
        // Another call's write of the cache before the end would take the
        // view out of the file while its lists' copies still name it.
        uncache(change, session, gone);
    } catch (const api::Exception& e) {
        logCaught(HANDLER, e);
        completed = false;
    }
    failOnDemand(session, systemName + "+" + METH_NAME_DeleteMaskingView,
                 METH_NAME_DeleteMaskingView);
    return sint32Value(completed ? 4096 : 4);
}

}  // namespace com::vantor::pelk::tirsa::xmlreader
