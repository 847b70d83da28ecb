// DeleteGroup of the Corvanta controller configuration service. A group is
// never refused: one in a view, with a parent or with members goes all the
// same. Its lists go, a device group leaves its views and its children, and
// the group leaves the instance map and the cache; the members stay. A view
// is no view without its initiators or its ports: it goes with either
// group, and so do its other groups that go with their last view and that
// no other view uses.
#include <cstdint>
#include <string>

#include "CallStores.h"
#include "Instance/Instance.h"
#include "Instance/InstanceLog.h"
#include "Instance/MaskingSupport.h"
#include "Session.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"

namespace com::vantor::pelk::tirsa::xmlreader {

using com::vantor::pelk::bexl::sys::StackTrack;
using namespace masking;

namespace {

void debug(int line, const std::string& text)
{
    methodlog::debug(__FILE__, static_cast<unsigned>(line), text);
}

void deleteGroup(CallStores& change, Session& session, const std::string& systemName,
                 const api::InstanceRef& group,
                 Session::InstanceVector& gone)
{
    const std::string g = idOf(group);
    if (isA(group, requireClass(session, "QX_InitiatorMaskingGroup")) ||
        isA(group, requireClass(session, "QX_TargetMaskingGroup"))) {
        for (const api::InstanceRef& view : session.getStrVecRefMap(g + "-groupToView")) {
            if (!view)
                continue;
            const std::string d = text(view, "DeviceID");
            Session::InstanceVector others;
            for (const char* suffix : {"-group", "-Tgroup", "-Igroup"})
                for (const api::InstanceRef& other : session.getStrVecRefMap(d + suffix))
                    if (other && idOf(other) != g)
                        others.push_back(other);
            if (methodlog::debugging())
                debug(__LINE__, "delete view of group " + g + " " + d);
            deleteView(change, session, systemName, view, gone);
            for (const api::InstanceRef& other : others)
                if (goesWithItsLastView(other) && session.getStrVecRefMap(idOf(other) + "-groupToView").empty())
                    deleteGroup(change, session, systemName, other, gone);
        }
    }
    if (isA(group, requireClass(session, "QX_DeviceMaskingGroup"))) {
        const Session::InstanceVector children = session.getStrVecRefMap(g + "-group");
        if (!children.empty()) {
            if (methodlog::debugging())
                debug(__LINE__,
                      "find related child SG " + g + " " + std::to_string(children.size()));
            for (const api::InstanceRef& child : children) {
                if (methodlog::debugging())
                    debug(__LINE__, "delete related child SG " + child->instanceName());
                session.RemovestrVecRefMap(change, idOf(child) + "-pgroup");
            }
        }
        for (const api::InstanceRef& view : session.getStrVecRefMap(g + "-groupToView")) {
            const std::string d = text(view, "DeviceID");
            if (methodlog::debugging())
                debug(__LINE__, "remove member from group to view " + g + " " + d);
            session.RemoveItemstrVecRefMap(change, d + "-group", "InstanceID", g);
            session.RemoveItemstrVecRefMap(change, g + "-groupToView", "DeviceID", d);
        }
    }
    for (const char* suffix :
         {"-groupToView", "-volume", "-group", "-pgroup", "-policy", "-twwn", "-Igroup"})
        session.RemovestrVecRefMap(change, g + suffix);
    session.RemoveItemstrVecRefMap(change, systemName + "-groups", "InstanceID", g);
    session.RemoveInstanceRefToInstIDMap(change, group->instanceName());

    const Session::InstanceVector identifiers = session.getStrVecRefMap(g + "-iwwn");
    if (methodlog::debugging())
        debug(__LINE__, "get HIDs for IG " + g + " " + std::to_string(identifiers.size()));
    for (const api::InstanceRef& identifier : identifiers) {
        if (methodlog::debugging())
            debug(__LINE__, "remove HID to IG " + identifier->instanceName());
        session.RemoveItemstrVecRefMap(change, idOf(identifier) + "-wwnToGroup", "InstanceID", g);
    }
    session.RemovestrVecRefMap(change, g + "-iwwn");
    gone.push_back(group);
}

}  // namespace

api::Value Instance::invokeMethodDeleteGroup(CallStores& change, api::ParameterSet& parameters)
{
    StackTrack track("invokeMethodDeleteGroup()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    const std::string systemName = systemNameOf(*this);
    Session& session = simulatedSession(getSession());
    bool completed = true;
    // The deletion reaches the disk once, when the call's change ends: a
    // host that dies in the wait leaves the group whole there, to be
    // deleted again.
    Session::InstanceVector gone;
    try {
        if (const api::Parameter* group = parameters.find("MaskingGroup"))
            deleteGroup(change, session, systemName, referenceOf(*group), gone);
        const api::InstanceRef job = createJob(change, METH_NAME_DeleteGroup);
        addOutput(session, parameters, CLASS_NAME_Corv_ControllerConfigurationService,
                  METH_NAME_DeleteGroup, PARAM_NAME_Job, referenceValue(job));
        // A quarter of the unexport delay, once the call's change has ended.
        change.waitAfterwards(Session::getCorvUnExportDelay() * 1000000 / 4000);
    } catch (const api::Exception& e) {
        methodlog::exception(__FILE__, __LINE__, "invokeMethodDeleteGroup: ", e);
        completed = false;
    }
    try {
        uncache(change, session, gone);
    } catch (const api::Exception& e) {
        methodlog::exception(__FILE__, __LINE__, "invokeMethodDeleteGroup: ", e);
        completed = false;
    }
    failOnDemand(session, systemName + "+" + METH_NAME_DeleteGroup, METH_NAME_DeleteGroup);
    return sint32Value(completed ? 4096 : 4);
}

}  // namespace com::vantor::pelk::tirsa::xmlreader
