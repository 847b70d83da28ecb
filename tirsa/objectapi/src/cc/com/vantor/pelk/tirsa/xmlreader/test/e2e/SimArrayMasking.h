// The masking requests of a storage administrator's client over CIM-XML,
// beside the provisioning ones of SimArrayProvisioningE2E.h: hardware
// identifiers, the three kinds of masking group, their members, masking
// views and their deletion on the Corvanta array of the shipped data.
// Header only; every request may come from several threads at once.
#ifndef SIMARRAY_MASKING_H
#define SIMARRAY_MASKING_H

#include <algorithm>
#include <string>
#include <vector>

#include "SimArrayProvisioningE2E.h"

namespace simarraye2e {

// What differs from the whole answer of a call that makes a group (no
// error, 0 and the group of the kind's class); "" when none.
inline std::string groupMade(const servertest::Reply& r, const char* cls, std::string& group)
{
    group = outReference(r, "MaskingGroup");
    if (error(r) != "0" || returnValue(r) != "0" || classOf(group) != cls)
        return error(r) + " " + returnValue(r) + " " + r.body.substr(0, 2000);
    return std::string();
}

// What differs from the whole answer of a call that answers 4096 with its
// job; "" when none.
inline std::string jobAnswered(const servertest::Reply& r)
{
    if (error(r) != "0" || returnValue(r) != "4096" || classOf(outReference(r, "Job")) != "QX_ConcreteJob")
        return error(r) + " " + returnValue(r) + " " + r.body.substr(0, 2000);
    return std::string();
}

// CreateGroup's kinds of group.
enum class GroupKind { Initiator = 2, Target = 3, Device = 4 };

class Masking : public Provisioning {
public:
    explicit Masking(const SimRun& run) : Provisioning(run), _run(run) {}

    std::string controllerService() const { return only("Corv_ControllerConfigurationService"); }
    std::string hardwareIdService() const { return only("Corv_StorageHardwareIDManagementService"); }

    // The InstanceID CreateStorageHardwareID gives a port of the storage
    // ID alone, in the separator of the shipped configuration, and the
    // identifier's name.
    static std::string hardwareIdOf(const std::string& storageId) { return "W-+-" + storageId; }
    static std::string hardwareId(const std::string& storageId)
    {
        return tirsae2e::instanceName("QX_StorageHardwareID", {{"InstanceID", hardwareIdOf(storageId)}});
    }
    servertest::Reply createHardwareId(const std::string& service, const std::string& storageId,
                                       const std::string& host) const
    {
        return invoke(service, "CreateStorageHardwareID",
                      tirsae2e::param("StorageID", "string", storageId) +
                          tirsae2e::param("VantorHostName", "string", host));
    }
    servertest::Reply createGroup(const std::string& service, GroupKind kind, const std::string& name,
                                  const std::vector<std::string>& members) const
    {
        return invoke(service, "CreateGroup",
                      tirsae2e::param("GroupName", "string", name) +
                          tirsae2e::param("Type", "uint16", std::to_string(static_cast<int>(kind))) +
                          references("Members", members));
    }
    servertest::Reply addMembers(const std::string& service, const std::string& group,
                                 const std::vector<std::string>& members) const
    {
        return invoke(service, "AddMembers", reference("MaskingGroup", group) + references("Members", members));
    }
    servertest::Reply removeMembers(const std::string& service, const std::string& group,
                                    const std::vector<std::string>& members) const
    {
        return invoke(service, "RemoveMembers",
                      reference("MaskingGroup", group) + references("Members", members));
    }
    servertest::Reply createView(const std::string& service, const std::string& name, const std::string& devices,
                                 const std::string& targets, const std::string& initiators,
                                 double limitSeconds = 300) const
    {
        return invokeWithin(service, "CreateMaskingView",
                            tirsae2e::param("ElementName", "string", name) +
                                references("DeviceMaskingGroup", {devices}) +
                                references("TargetMaskingGroup", {targets}) +
                                references("InitiatorMaskingGroup", {initiators}),
                            limitSeconds);
    }
    servertest::Reply deleteView(const std::string& service, const std::string& view,
                                 double limitSeconds = 300) const
    {
        return invokeWithin(service, "DeleteMaskingView", reference("ProtocolController", view), limitSeconds);
    }
    servertest::Reply deleteGroup(const std::string& service, const std::string& group) const
    {
        return invoke(service, "DeleteGroup", reference("MaskingGroup", group));
    }

    // The view a controller configuration service's associators name for
    // the element name, as a client finds it after CreateMaskingView.
    std::string view(const std::string& service, const std::string& systemName, const std::string& name) const
    {
        for (const std::string& v : associators(service, "Corv_LunMaskingView"))
            if (key(v, "DeviceID") == name && key(v, "SystemName") == systemName)
                return v;
        return std::string();
    }

    // The associators' values of the key, sorted (a name listed twice
    // shows twice).
    std::vector<std::string> keysOf(const std::string& name, const std::string& resultClass,
                                    const std::string& keyName) const
    {
        std::vector<std::string> out;
        for (const std::string& n : associators(name, resultClass))
            out.push_back(key(n, keyName));
        std::sort(out.begin(), out.end());
        return out;
    }

    servertest::Reply invokeWithin(const std::string& target, const std::string& method, const std::string& params,
                                   double limitSeconds) const
    {
        return _run.cimxml(method, std::string(NS) + ":" + classOf(target),
                          tirsae2e::methodCall(NS, target, method, params), std::string(), false, limitSeconds);
    }

private:
    const SimRun& _run;
};

}  // namespace simarraye2e

#endif
