// The masking requests of a storage administrator's client over CIM-XML,
// beside the provisioning ones of SimArrayProvisioningE2E.h: hardware
// identifiers, the three kinds of masking group, their members, masking
// views and their deletion on the Corvanta array of the shipped data; and
// their reading back, associators by wbemcli and references over CIM-XML,
// every instance name put into one form ("Class.Key=value,..." with the
// keys sorted) so that answers of both clients and of several runs
// compare. Header only; every request may come from several threads at
// once.
#ifndef SIMARRAY_MASKING_H
#define SIMARRAY_MASKING_H

#include <algorithm>
#include <map>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "SimArrayMethods.h"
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

// The Corvanta array's serial; the session joins it to the family's name
// with its separator.
const char* const CORVANTA_SERIAL = "000290017351";

// The one form of an INSTANCENAME.
inline std::string named(const std::string& instanceNameXml)
{
    std::string text = classOf(instanceNameXml);
    bool first = true;
    for (const auto& k : keysOf(instanceNameXml)) {
        text += (first ? "." : ",") + k.first + "=" + k.second;
        first = false;
    }
    return text;
}
inline std::vector<std::string> namedAll(const std::vector<std::string>& instanceNames)
{
    std::vector<std::string> out;
    for (const std::string& n : instanceNames)
        out.push_back(named(n));
    return out;
}

// The one form of an object path as wbemcli prints it
// (host:port/namespace:Class.Key="value",...).
inline std::string namedFromPath(const std::string& line)
{
    const std::string ns = std::string(NS) + ":";
    const size_t at = line.find(ns);
    const std::string path = at == std::string::npos ? line : line.substr(at + ns.size());
    const size_t dot = path.find('.');
    if (dot == std::string::npos)
        return path;
    std::map<std::string, std::string> keys;
    size_t i = dot + 1;
    while (i < path.size()) {
        const size_t eq = path.find('=', i);
        if (eq == std::string::npos)
            break;
        const std::string name = path.substr(i, eq - i);
        std::string value;
        i = eq + 1;
        if (i < path.size() && path[i] == '"') {
            for (++i; i < path.size() && path[i] != '"'; ++i) {
                if (path[i] == '\\' && i + 1 < path.size())
                    ++i;
                value += path[i];
            }
            ++i;
        } else {
            while (i < path.size() && path[i] != ',')
                value += path[i++];
        }
        keys[name] = value;
        if (i < path.size() && path[i] == ',')
            ++i;
    }
    std::string text = path.substr(0, dot);
    bool first = true;
    for (const auto& k : keys) {
        text += (first ? "." : ",") + k.first + "=" + k.second;
        first = false;
    }
    return text;
}

// An instance as errors name it to a client (Class.Key="value",..., the
// keys sorted), never in the object layer's encoding.
inline std::string shownName(const std::string& instanceNameXml)
{
    std::string text = classOf(instanceNameXml);
    bool first = true;
    for (const auto& k : keysOf(instanceNameXml)) {
        text += (first ? "." : ",") + k.first + "=\"" + k.second + "\"";
        first = false;
    }
    return text;
}

// The answer to a request about an instance the array does not hold.
inline std::string notFound(const std::string& instanceNameXml)
{
    return "4 One or more parameter values passed to the method are not valid. (Not found: " +
           shownName(instanceNameXml) + ")";
}

// wbemcli's object path of an INSTANCENAME (string keys).
inline std::string wbemcliPath(const std::string& instanceNameXml)
{
    std::string path = classOf(instanceNameXml);
    bool first = true;
    for (const auto& k : keysOf(instanceNameXml)) {
        std::string value;
        for (char c : k.second) {
            if (c == '"' || c == '\\')
                value += '\\';
            value += c;
        }
        path += (first ? "." : ",") + k.first + "=\"" + value + "\"";
        first = false;
    }
    return path;
}

// The INSTANCENAME a reference property of an instance holds.
inline std::string referenceProperty(const std::string& instanceXml, const std::string& name)
{
    std::string value;
    if (!readBody(instanceXml,
                  Shape{"<PROPERTY.REFERENCE NAME=\"" + name + "\"", true, "<VALUE.REFERENCE>", false,
                        "</VALUE.REFERENCE>", false},
                  value))
        return std::string();
    const std::vector<std::string> names = instanceNames(value);
    return names.size() == 1 ? names[0] : std::string();
}

// The properties of an instance that hold a value, "Name=value" in
// order (an array as {a,b}).
inline std::vector<std::string> valuesOf(const std::string& instanceXml)
{
    static const std::string lead = "<PROPERTY";
    std::vector<std::string> out;
    for (size_t at = instanceXml.find(lead); at != std::string::npos; at = instanceXml.find(lead, at + 1)) {
        size_t name = at + lead.size();
        for (const char* form : {" NAME=\"", ".ARRAY NAME=\""})
            if (instanceXml.compare(name, std::strlen(form), form) == 0) {
                name += std::strlen(form);
                break;
            }
        if (name == at + lead.size())
            continue;
        const size_t quote = instanceXml.find('"', name);
        const size_t head = quote == std::string::npos ? quote : instanceXml.find('>', quote + 1);
        if (head == std::string::npos)
            continue;
        // The element ends at the first end of a property, plain or array.
        const size_t plain = instanceXml.find("</PROPERTY>", head + 1);
        const size_t array = instanceXml.find("</PROPERTY.ARRAY>", head + 1);
        const size_t end = std::min(plain, array);
        if (end == std::string::npos)
            continue;
        const size_t past = end + (end == plain ? std::strlen("</PROPERTY>") : std::strlen("</PROPERTY.ARRAY>"));
        const std::string element = instanceXml.substr(at, past - at);
        const std::string key = instanceXml.substr(name, quote - name);
        const std::string value = property(element, key);
        if (value != "<absent>")
            out.push_back(key + "=" + value);
        at = past - 1;
    }
    return out;
}

// A string array parameter of a method call.
inline std::string strings(const std::string& name, const std::vector<std::string>& values)
{
    std::string xml = "<PARAMVALUE NAME=\"" + name + "\" PARAMTYPE=\"string\"><VALUE.ARRAY>";
    for (const std::string& v : values)
        xml += "<VALUE>" + tirsae2e::xmlEscaped(v) + "</VALUE>";
    return xml + "</VALUE.ARRAY></PARAMVALUE>";
}

// The INSTANCE elements of an answer, in order.
inline std::vector<std::string> instancesOf(const std::string& body)
{
    static const Shape instance{"<INSTANCE ", true, "", false, "</INSTANCE>", false};
    return elementsOf(body, instance);
}

// The roots of the schema's association classes that the array answers.
const char* const ASSOCIATIONS =
    "CIM_Dependency CIM_Component CIM_Synchronized CIM_SettingsDefineState CIM_MemberOfCollection "
    "CIM_ElementCapabilities CIM_ElementConformsToProfile CIM_ElementSoftwareIdentity CIM_ElementStatisticalData";

// What readable_check.py says of the classes (names separated by blanks):
// a count line for each, and a line for each listed instance that did not
// read back.
inline std::string readBack(const SimRun& run, const std::string& classes)
{
    int status = -1;
    const std::string said =
        servertest::run("/usr/bin/python3 " + servertest::quoted(e2eDir() + "/readable_check.py") + " " +
                            servertest::quoted(run.httpUrl()) + " " + servertest::quoted(run.credentials()) + " " +
                            classes + " 2>&1",
                        &status);
    return status == 0 ? said : "readable_check.py ended " + std::to_string(status) + ": " + said;
}

// The lines of what readBack said that name an instance that did not read
// back, or a failure.
inline std::vector<std::string> unread(const std::string& said)
{
    std::vector<std::string> out;
    for (const std::string& line : tirsae2e::lines(said))
        if (line.rfind("  ", 0) == 0 || line.find(" listed") == std::string::npos)
            out.push_back(line.substr(0, 1500));
    return out;
}

// The masking groups of the three kinds and the views, each listing's
// names in the one form, sorted.
inline std::vector<std::string> maskingNames(const Provisioning& p)
{
    std::vector<std::string> all;
    for (const char* cls :
         {"QX_DeviceMaskingGroup", "QX_TargetMaskingGroup", "QX_InitiatorMaskingGroup", "Corv_LunMaskingView"})
        for (const std::string& n : p.names(cls))
            all.push_back(named(n));
    std::sort(all.begin(), all.end());
    return all;
}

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
    // The three groups of a view, named prefix_SG, prefix_PG and prefix_IG,
    // with the volumes, ports and hardware identifiers given; what differs
    // from the whole answers, or "".
    struct ViewGroups {
        std::string devices, targets, initiators;
    };
    std::string createViewGroups(const std::string& service, const std::string& prefix,
                                 const std::vector<std::string>& volumes, const std::vector<std::string>& ports,
                                 const std::vector<std::string>& hardwareIds, ViewGroups& made) const
    {
        return groupMade(createGroup(service, GroupKind::Device, prefix + "_SG", volumes), "QX_DeviceMaskingGroup",
                         made.devices) +
               groupMade(createGroup(service, GroupKind::Target, prefix + "_PG", ports), "QX_TargetMaskingGroup",
                         made.targets) +
               groupMade(createGroup(service, GroupKind::Initiator, prefix + "_IG", hardwareIds),
                         "QX_InitiatorMaskingGroup", made.initiators);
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

    // ---- reading the masking back: associators by wbemcli, references
    // over CIM-XML, names in the one form of named()

    // For a run in the mode of that separator ("-+-" or "+").
    Masking(const SimRun& run, const std::string& separator) : Provisioning(run), plus(separator), _run(run) {}

    // The Corvanta array's name as the session serves it.
    std::string system() const { return "CORVANTA" + plus + CORVANTA_SERIAL; }
    std::string tierPolicyService() const { return only("Corv_TierPolicyService", system()); }
    // The front-end endpoints of the array's first director.
    std::vector<std::string> endpoints(size_t count) const
    {
        std::vector<std::string> out;
        for (const std::string& n : names("Corv_FCSCSIProtocolEndpoint"))
            if (out.size() < count && key(n, "SystemName") == system() + plus + "FA-1D")
                out.push_back(n);
        return out;
    }
    // The hardware identifier CreateStorageHardwareID makes of a port's
    // node and storage ids.
    std::string hardwareIdOf(const std::string& nodeId, const std::string& storageId) const
    {
        return tirsae2e::instanceName("QX_StorageHardwareID", {{"InstanceID", "W" + plus + nodeId + storageId}});
    }
    // The view CreateMaskingView makes of that name.
    std::string viewOf(const std::string& deviceId) const
    {
        return tirsae2e::instanceName("Corv_LunMaskingView", {{"CreationClassName", "Corv_LunMaskingView"},
                                                              {"DeviceID", deviceId},
                                                              {"SystemCreationClassName", "Corv_StorageSystem"},
                                                              {"SystemName", system()}});
    }

    // A new volume of the pool, its job read until complete; empty, with
    // failure set, when one step did not answer as it should.
    std::string volume(const std::string& elementName, std::string& failure) const
    {
        const servertest::Reply made = create(elementName);
        const std::string job = outReference(made, "Job");
        if (error(made) != "0" || returnValue(made) != "4096" || job.empty()) {
            failure = "volume " + elementName + ": " + made.body.substr(0, 3000);
            return std::string();
        }
        const std::vector<std::string> reads = readUntilComplete(job);
        const std::vector<std::string> made2 = associators(job, "CIM_StorageVolume");
        if (reads.empty() || reads.back() != "100" || made2.size() != 1) {
            failure = "volume " + elementName + ": job read " + std::to_string(reads.size()) + " times, " +
                      std::to_string(made2.size()) + " volumes";
            return std::string();
        }
        return made2[0];
    }

    // With the port's node ID as well.
    servertest::Reply createHardwareId(const std::string& service, const std::string& storageId,
                                       const std::string& nodeId, const std::string& host) const
    {
        return invoke(service, "CreateStorageHardwareID",
                      tirsae2e::param("StorageID", "string", storageId) +
                          tirsae2e::param("VantorNodeID", "string", nodeId) +
                          tirsae2e::param("VantorHostName", "string", host));
    }
    // The group made, or empty with failure set.
    std::string group(const std::string& service, GroupKind kind, const std::string& name,
                      const std::vector<std::string>& members, std::string& failure) const
    {
        const servertest::Reply r = createGroup(service, kind, name, members);
        const std::string made = outReference(r, "MaskingGroup");
        const std::string wanted = kind == GroupKind::Device   ? "QX_DeviceMaskingGroup"
                                   : kind == GroupKind::Target ? "QX_TargetMaskingGroup"
                                                               : "QX_InitiatorMaskingGroup";
        if (error(r) != "0" || returnValue(r) != "0" || cimxmlOutputs(r.body) != "MaskingGroup=" + wanted)
            failure += "CreateGroup " + name + ": " + r.body.substr(0, 3000) + "\n";
        return made;
    }

    // wbemcli's associator names of the instance (of the result class
    // when one is given), in the answer's order, in the one form; one
    // entry naming the failure when wbemcli failed.
    std::vector<std::string> related(const std::string& instanceNameXml,
                                     const std::string& resultClass = std::string()) const
    {
        std::vector<std::string> args = {"ain"};
        if (!resultClass.empty())
            args.insert(args.end(), {"-arc", resultClass});
        args.push_back(_run.path(wbemcliPath(instanceNameXml)));
        const tirsae2e::Answer a = _run.wbemcli(args);
        if (a.status != 0)
            return {"wbemcli exit " + std::to_string(a.status) + ": " + (a.out + a.err).substr(0, 2000)};
        std::vector<std::string> out;
        for (const std::string& line : tirsae2e::lines(a.out))
            if (!trimmed(line).empty())
                out.push_back(namedFromPath(trimmed(line)));
        return out;
    }

    // The error of an AssociatorNames request over CIM-XML, as error()
    // gives it.
    std::string relatedError(const std::string& instanceNameXml) const
    {
        return error(_run.intrinsic("AssociatorNames", tirsae2e::iparam("ObjectName", instanceNameXml)));
    }

    // The association instances of a References query over CIM-XML, in
    // order; failure names an error answer.
    std::vector<std::string> referencing(const std::string& instanceNameXml, const std::string& resultClass,
                                         std::string& failure) const
    {
        const servertest::Reply r =
            _run.intrinsic("References", tirsae2e::iparam("ObjectName", instanceNameXml) +
                                             tirsae2e::iparam("ResultClass", tirsae2e::className(resultClass)));
        if (error(r) != "0")
            failure = "References: " + error(r);
        return instancesOf(r.body);
    }

    // A clone of the volume, its job read to its end: the clone's
    // synchronization, or empty with failure set.
    std::string cloned(const std::string& source, std::string& failure) const
    {
        const auto listed = [&] {
            return outerNames(_run.intrinsic("EnumerateInstanceNames",
                                             tirsae2e::iparam("ClassName", tirsae2e::className("CIM_StorageSynchronized")))
                                  .body);
        };
        const std::vector<std::string> before = listed();
        const servertest::Reply r = invoke(only("Corv_ReplicationService"), "CreateElementReplica",
                                           reference("SourceElement", source) + tirsae2e::param("SyncType", "uint16", "8"));
        const std::vector<std::string> reads = readUntilComplete(outReference(r, "Job"));
        if (!jobAnswered(r).empty() || reads.empty() || reads.back() != "100") {
            failure = "clone of " + named(source) + ": " + jobAnswered(r);
            return std::string();
        }
        for (const std::string& s : listed())
            if (std::find(before.begin(), before.end(), s) == before.end())
                return s;
        failure = "no synchronization of the clone of " + named(source);
        return std::string();
    }

    // The names a ReferenceNames query over CIM-XML answers through the
    // class (none: every association), in order; failure names an error
    // answer.
    std::vector<std::string> referenceNames(const std::string& instanceNameXml, const std::string& resultClass,
                                            std::string& failure) const
    {
        std::string params = tirsae2e::iparam("ObjectName", instanceNameXml);
        if (!resultClass.empty())
            params += tirsae2e::iparam("ResultClass", tirsae2e::className(resultClass));
        const servertest::Reply r = _run.intrinsic("ReferenceNames", params);
        if (error(r) != "0")
            failure = "ReferenceNames: " + error(r);
        return outerNames(r.body);
    }

    std::string plus = "-+-";  // the separator of the run's mode

private:
    const SimRun& _run;
};

}  // namespace simarraye2e

#endif
