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

// CreateGroup's kinds of group.
enum class GroupKind { Initiator = 2, Target = 3, Device = 4 };

class Masking : public Provisioning {
public:
    explicit Masking(const SimRun& run) : Provisioning(run), _run(run) {}

    std::string controllerService() const { return only("Corv_ControllerConfigurationService"); }
    std::string hardwareIdService() const { return only("Corv_StorageHardwareIDManagementService"); }

    // The identifier CreateStorageHardwareID makes for a port of the
    // storage ID alone, in the separator of the shipped configuration.
    static std::string hardwareId(const std::string& storageId)
    {
        return tirsae2e::instanceName("QX_StorageHardwareID", {{"InstanceID", "W-+-" + storageId}});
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
