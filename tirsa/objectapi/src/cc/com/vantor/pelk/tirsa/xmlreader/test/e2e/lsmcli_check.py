#!/usr/bin/python3
"""Holds what lsmcli printed (terse, "|" between fields) against what the
simulated array holds, read by CIM-XML requests of its own (urllib and
lxml, no WBEM library), and names every difference on stderr (exit 1).

  lsmcli_check.py URL USER:PASSWORD KIND FILE [--name NAME | --id ID] [--size BYTES]

KIND is one of
  systems        the systems of the registered Array profile
  pools          their pools (CIM_HostedStoragePool) that are not primordial
  volumes        the volumes of those pools; --name keeps those of that
                 ElementName, --id the one of that id (exactly one
                 either way), --size is then its size
  disks          the disk drives with the size of their primordial extent
  target_ports   the front-end FC ports of each system and of the systems
                 inside it, and the iSCSI target portal groups they host
                 (where the array registers iSCSI Target Ports)
  capabilities   which capabilities the array's capabilities and
                 registered profiles offer (every line of FILE is one)
  access_groups  the initiator masking groups of each system with their
                 host ports; --name keeps the one of that ElementName
                 (exactly one)
  granted        the access groups whose views show the volume of --id
  ag_volumes     the volumes that the views of the access group of --name
                 show
  absent         FILE is empty and no volume of --name (or --id) is left

The rows are compared as a whole (every row, every field, blanks around a
field left out), in any order."""
import base64
import hashlib
import sys
import urllib.request

from lxml import etree

CIM_HEAD = '<?xml version="1.0" encoding="utf-8"?><CIM CIMVERSION="2.0" DTDVERSION="2.0">' \
           '<MESSAGE ID="1" PROTOCOLVERSION="1.0"><SIMPLEREQ>'
CIM_TAIL = '</SIMPLEREQ></MESSAGE></CIM>'
SNIA = "11"


class Obj:
    """An instance: its namespace, INSTANCENAME element, class and properties."""

    def __init__(self, ns, name, instance):
        self.ns = ns
        self.name = name
        self.cls = name.get("CLASSNAME")
        self.props = {}
        for p in instance:
            if p.tag == "PROPERTY":
                v = p.find("VALUE")
                self.props[p.get("NAME")] = None if v is None else (v.text or "")
            elif p.tag == "PROPERTY.ARRAY":
                va = p.find("VALUE.ARRAY")
                self.props[p.get("NAME")] = None if va is None else [v.text or "" for v in va.findall("VALUE")]

    def get(self, name, default=None):
        for k, v in self.props.items():
            if k.lower() == name.lower():
                return default if v is None else v
        return default

    def numbers(self, name):
        return [int(v) for v in self.get(name, [])]


class Array:
    def __init__(self, url, credentials):
        self.url = url.rstrip("/") + "/cimom"
        self.auth = "Basic " + base64.b64encode(credentials.encode()).decode()

    def call(self, ns, method, params):
        path = "".join('<NAMESPACE NAME="%s"/>' % n for n in ns.split("/"))
        body = CIM_HEAD + '<IMETHODCALL NAME="%s"><LOCALNAMESPACEPATH>%s</LOCALNAMESPACEPATH>%s' \
                          '</IMETHODCALL>' % (method, path, params) + CIM_TAIL
        request = urllib.request.Request(self.url, data=body.encode(), headers={
            "Content-Type": 'application/xml; charset="utf-8"', "CIMOperation": "MethodCall",
            "CIMMethod": method, "CIMObject": ns, "Authorization": self.auth})
        with urllib.request.urlopen(request, timeout=300) as answer:
            root = etree.fromstring(answer.read())
        error = root.find(".//ERROR")
        if error is not None:
            raise RuntimeError("%s in %s: CIM error %s %s" % (method, ns, error.get("CODE"),
                                                              error.get("DESCRIPTION")))
        return root.find(".//IRETURNVALUE")

    def enumerate(self, ns, cls):
        out = self.call(ns, "EnumerateInstances",
                        '<IPARAMVALUE NAME="ClassName"><CLASSNAME NAME="%s"/></IPARAMVALUE>'
                        '<IPARAMVALUE NAME="DeepInheritance"><VALUE>TRUE</VALUE></IPARAMVALUE>' % cls)
        return [Obj(ns, n.find("INSTANCENAME"), n.find("INSTANCE")) for n in out.findall("VALUE.NAMEDINSTANCE")]

    def associators(self, obj, assoc, result, role=None):
        params = '<IPARAMVALUE NAME="ObjectName">%s</IPARAMVALUE>' % etree.tostring(obj.name).decode()
        params += '<IPARAMVALUE NAME="AssocClass"><CLASSNAME NAME="%s"/></IPARAMVALUE>' % assoc
        params += '<IPARAMVALUE NAME="ResultClass"><CLASSNAME NAME="%s"/></IPARAMVALUE>' % result
        if role:
            params += '<IPARAMVALUE NAME="Role"><VALUE>%s</VALUE></IPARAMVALUE>' % role
        out = self.call(obj.ns, "Associators", params)
        found = []
        for o in out.findall("VALUE.OBJECTWITHPATH"):
            path = o.find("INSTANCEPATH")
            ns = "/".join(n.get("NAME") for n in path.findall("NAMESPACEPATH/LOCALNAMESPACEPATH/NAMESPACE"))
            found.append(Obj(ns or obj.ns, path.find("INSTANCENAME"), o.find("INSTANCE")))
        return found


def md5(text):
    return hashlib.md5(text.encode()).hexdigest()


def status(obj, names):
    words = [names[v] for v in obj.numbers("OperationalStatus") if v in names]
    return ",".join(words) or "Unknown"


SYSTEM_STATUS = {2: "OK", 3: "Degraded", 5: "Predictive failure", 6: "Error"}
POOL_STATUS = {2: "OK", 3: "OK,Degraded", 6: "Error"}
DISK_STATUS = {2: "OK", 5: "Predictive failure", 6: "Error", 10: "Stopped"}
# Interconnects as the client names the disk's type.
INTERCONNECT = {3: "ATA", 4: "SATA", 5: "SAS", 6: "FC", 7: "SOP", 8: "SCSI"}


def profiles(array):
    """The registered profiles of the SNIA in interop: name -> highest version."""
    out = {}
    for p in array.enumerate("interop", "CIM_RegisteredProfile"):
        if p.get("RegisteredOrganization") != SNIA:
            continue
        version = tuple(int(x) for x in p.get("RegisteredVersion").split("."))
        name = p.get("RegisteredName")
        if name not in out or out[name][0] < version:
            out[name] = (version, p)
    return out


def systems(array):
    array_profile = profiles(array)["Array"][1]
    return array.associators(array_profile, "CIM_ElementConformsToProfile", "CIM_ComputerSystem")


def pools(array, system):
    return [p for p in array.associators(system, "CIM_HostedStoragePool", "CIM_StoragePool")
            if p.get("Primordial") != "true"]


def element_types(array, pool):
    """What a pool makes, from its configuration capabilities and its usage, in
    the client's order of the words."""
    words = set()
    caps = array.associators(pool, "CIM_ElementCapabilities", "CIM_StorageConfigurationCapabilities")
    if len(caps) == 1 and caps[0].get("SupportedStorageElementFeatures") is not None:
        features = caps[0].numbers("SupportedStorageElementFeatures")
        types = caps[0].numbers("SupportedStorageElementTypes")
        if 3 in features:
            words.add("VOLUME")
            if 5 in types:
                words.add("VOLUME_THIN")
            if 2 in types:
                words.add("VOLUME_FULL")
    usage = int(pool.get("Usage", "0"))
    if usage == 2:
        words.add("VOLUME")
    if usage == 3 or usage > 4:
        words.add("SYSTEM_RESERVED")
    if usage == 4:
        words = {"DELTA"}
    order = ["POOL", "VOLUME", "VOLUME_THIN", "VOLUME_FULL", "FS", "SYSTEM_RESERVED", "DELTA"]
    return ",".join(w for w in order if w in words)


def volumes(array):
    rows = []
    for system in systems(array):
        for pool in pools(array, system):
            for v in array.associators(pool, "CIM_AllocatedFromStoragePool", "CIM_StorageVolume"):
                if v.get("Usage") == "3":
                    continue
                size = int(v.get("BlockSize")) * int(v.get("NumberOfBlocks"))
                rows.append((v, [md5(v.get("SystemName") + v.get("DeviceID")), v.get("ElementName"), "",
                                 str(size), "No", pool.get("InstanceID"), system.get("Name"), ""]))
    return rows


def initiator_groups(array, system):
    """The initiator groups of a system, found by enumeration: a group's id
    begins with its system's name."""
    return [g for g in array.enumerate("root/vantor", "CIM_InitiatorMaskingGroup")
            if g.get("InstanceID").startswith(system.get("Name") + "-+-")]


def access_group_rows(array, group, system):
    """A group as lsmcli prints it: its first host port (a WWPN in pairs, or
    an iSCSI name as given) on the group's line, each further one on a line
    of its own."""
    wwpns = []
    for h in array.associators(group, "CIM_MemberOfCollection", "CIM_StorageHardwareID"):
        if h.get("IDType") == "2":
            wwpns.append(":".join(h.get("StorageID").lower()[i:i + 2] for i in range(0, 16, 2)))
        elif h.get("IDType") == "5":
            wwpns.append(h.get("StorageID"))
    wwpns = wwpns or [""]
    return [[md5(group.get("InstanceID")), group.get("ElementName"), wwpns[0], system.get("Name")]] + \
        [["", "", w, ""] for w in wwpns[1:]]


def view_volumes(array, view):
    """The volumes of a view: those of its device groups."""
    out = []
    for group in array.associators(view, "CIM_AssociatedDeviceMaskingGroup", "CIM_DeviceMaskingGroup"):
        out += array.associators(group, "CIM_OrderedMemberOfCollection", "CIM_StorageVolume")
    return out


def portal_group_rows(array, at, system):
    """The iSCSI target portal groups the system at hosts, as lsmcli prints
    them: a line for each iSCSI node reached through the group, each IP
    address under each TCP endpoint the group runs over, and each Ethernet
    port behind the address (its MAC address in pairs, none without one)."""
    rows = []
    for group in array.associators(at, "CIM_HostedAccessPoint", "CIM_iSCSIProtocolEndpoint"):
        if group.get("Role") != "3":
            continue
        nodes = [n.get("Name") for n in array.associators(group, "CIM_SAPAvailableForElement",
                                                          "CIM_SCSIProtocolController")
                 if n.get("NameFormat") == "3"]
        for tcp in array.associators(group, "CIM_BindsTo", "CIM_TCPProtocolEndpoint"):
            for ip in array.associators(tcp, "CIM_BindsTo", "CIM_IPProtocolEndpoint"):
                address = "%s:%s" % (ip.get("IPv4Address"), tcp.get("PortNumber"))
                macs = [e.get("PermanentAddress") or "" for e in
                        array.associators(ip, "CIM_DeviceSAPImplementation", "CIM_EthernetPort")] or [""]
                for mac in macs:
                    shown = ":".join(mac.lower()[i:i + 2] for i in range(0, 12, 2)) if mac else ""
                    rows += [[md5("%s:%s:%s" % (shown, address, node)), "iSCSI", node, address, system.get("Name")]
                             for node in nodes]
    return rows


def volume_id(v):
    return md5(v.get("SystemName") + v.get("DeviceID"))


def expected(array, kind, name, ident, size, problems):
    if kind == "systems":
        return [[s.get("Name"), s.get("ElementName"), status(s, SYSTEM_STATUS), "", "", "", ""]
                for s in systems(array)]
    if kind == "pools":
        return [[p.get("InstanceID"), p.get("ElementName"), element_types(array, p), p.get("TotalManagedSpace"),
                 p.get("RemainingManagedSpace"), status(p, POOL_STATUS), "", s.get("Name")]
                for s in systems(array) for p in pools(array, s)]
    if kind == "volumes":
        rows = [row for v, row in volumes(array)
                if (name is None or v.get("ElementName") == name) and (ident is None or row[0] == ident)]
        if (name is not None or ident is not None) and len(rows) != 1:
            problems.append("%d volumes named %r of id %r in the array" % (len(rows), name, ident))
        if size is not None:
            for row in rows:
                if row[3] != size:
                    problems.append("volume %r holds %s bytes, not %s" % (name, row[3], size))
        return rows
    if kind == "disks":
        rows = []
        for d in array.enumerate("root/vantor", "CIM_DiskDrive"):
            extents = [e for e in array.associators(d, "CIM_MediaPresent", "CIM_StorageExtent")
                       if e.get("Primordial") == "true"]
            if len(extents) != 1:
                problems.append("%s has %d primordial extents" % (d.get("DeviceID"), len(extents)))
                continue
            size = int(extents[0].get("BlockSize")) * int(extents[0].get("NumberOfBlocks"))
            rows.append([md5(d.get("SystemName") + d.get("DeviceID")), d.get("Name"),
                         INTERCONNECT.get(int(d.get("InterConnectType", "0")), "Unknown"), str(size),
                         status(d, DISK_STATUS), d.get("SystemName"), "", "", "No Support", "No Support"])
        return rows
    if kind == "target_ports":
        iscsi = "iSCSI Target Ports" in profiles(array)
        rows = []
        for s in systems(array):
            inside = [s]
            for at in inside:
                inside += array.associators(at, "CIM_ComponentCS", "CIM_ComputerSystem", "GroupComponent")
            for at in inside:
                for p in array.associators(at, "CIM_SystemDevice", "CIM_FCPort"):
                    if int(p.get("UsageRestriction", "0")) not in (2, 4):
                        continue
                    wwpn = ":".join(p.get("PermanentAddress").lower()[i:i + 2] for i in range(0, 16, 2))
                    kind_of = "FCoE" if p.get("LinkTechnology") == "2" else "FC"
                    rows.append([md5(p.get("DeviceID")), kind_of, wwpn, wwpn, s.get("Name")])
                if iscsi:
                    rows += portal_group_rows(array, at, s)
        return rows
    if kind == "access_groups":
        groups = [(g, s) for s in systems(array) for g in initiator_groups(array, s)
                  if name is None or g.get("ElementName") == name]
        if name is not None and len(groups) != 1:
            problems.append("%d access groups named %r in the array" % (len(groups), name))
        return [row for g, s in groups for row in access_group_rows(array, g, s)]
    if kind == "granted":
        rows = []
        for s in systems(array):
            for g in initiator_groups(array, s):
                views = array.associators(g, "CIM_AssociatedInitiatorMaskingGroup", "CIM_SCSIProtocolController")
                if any(volume_id(v) == ident for view in views for v in view_volumes(array, view)):
                    rows += access_group_rows(array, g, s)
        return rows
    if kind == "ag_volumes":
        shown = set()
        for s in systems(array):
            for g in initiator_groups(array, s):
                if g.get("ElementName") != name:
                    continue
                for view in array.associators(g, "CIM_AssociatedInitiatorMaskingGroup",
                                              "CIM_SCSIProtocolController"):
                    shown |= set(volume_id(v) for v in view_volumes(array, view))
        return [row for v, row in volumes(array) if row[0] in shown]
    if kind == "absent":
        left = [row for v, row in volumes(array)
                if (name is not None and v.get("ElementName") == name) or (ident is not None and row[0] == ident)]
        if left:
            problems.append("volume %r of id %r is still in the array: %s" % (name, ident, left))
        return []
    raise SystemExit("unknown kind " + kind)


def offered(array):
    """The capabilities the array's own capabilities and profiles offer."""
    names = set()
    registered = profiles(array)
    for s in systems(array):
        services = [c for c in array.enumerate("root/vantor", "CIM_StorageConfigurationService")
                    if c.get("SystemName") == s.get("Name")]
        for c in services:
            caps = array.associators(c, "CIM_ElementCapabilities", "CIM_StorageConfigurationCapabilities")[0]
            types = caps.numbers("SupportedStorageElementTypes")
            actions = caps.numbers("SupportedSynchronousActions") + caps.numbers("SupportedAsynchronousActions")
            if 2 in types or 5 in types:
                names.add("VOLUMES")
            if 5 in types:
                names.add("VOLUME_THIN")
            for action, name in ((5, "VOLUME_CREATE"), (6, "VOLUME_DELETE"), (7, "VOLUME_RESIZE")):
                if action in actions:
                    names.add(name)
        for r in [r for r in array.enumerate("root/vantor", "CIM_ReplicationService")
                  if r.get("SystemName") == s.get("Name")]:
            caps = array.associators(r, "CIM_ElementCapabilities", "CIM_ReplicationServiceCapabilities")[0]
            if 2 in caps.numbers("SupportedSynchronousActions") + caps.numbers("SupportedAsynchronousActions"):
                names.add("VOLUME_REPLICATE")
                kinds = caps.numbers("SupportedReplicationTypes")
                if 6 in kinds or 7 in kinds:
                    names.add("VOLUME_REPLICATE_CLONE")
                if 10 in kinds or 11 in kinds:
                    names.add("VOLUME_REPLICATE_COPY")
    if "Disk Drive Lite" in registered:
        names.add("DISKS")
    if "FC Target Ports" in registered or "iSCSI Target Ports" in registered:
        names.add("TARGET_PORTS")
    if "Masking and Mapping" in registered:
        raise SystemExit("the array registers Masking and Mapping, which this check does not know")
    if "Group Masking and Mapping" in registered:
        names |= {"ACCESS_GROUPS", "ACCESS_GROUPS_GRANTED_TO_VOLUME", "VOLUMES_ACCESSIBLE_BY_ACCESS_GROUP",
                  "VOLUME_MASK", "ACCESS_GROUP_INITIATOR_DELETE"}
        if "FC Target Ports" in registered:
            names |= {"ACCESS_GROUP_CREATE_WWPN", "ACCESS_GROUP_INITIATOR_ADD_WWPN"}
        if "iSCSI Target Ports" in registered:
            names |= {"ACCESS_GROUP_CREATE_ISCSI_IQN", "ACCESS_GROUP_INITIATOR_ADD_ISCSI_IQN"}
        for s in systems(array):
            caps = array.associators(s, "CIM_ElementCapabilities", "CIM_GroupMaskingMappingCapabilities")[0]
            actions = caps.numbers("SupportedSynchronousActions") + caps.numbers("SupportedAsynchronousActions")
            # An empty device group in a view, or the view's deletion.
            if 5 in caps.numbers("SupportedDeviceGroupFeatures") or 24 in actions:
                names.add("VOLUME_UNMASK")
            if 20 in actions:
                names.add("ACCESS_GROUP_DELETE")
    return names


def main():
    args = sys.argv[1:]
    options = {}
    while len(args) > 4:
        options[args[-2]] = args[-1]
        args = args[:-2]
    url, credentials, kind, path = args
    array = Array(url, credentials)
    with open(path, encoding="utf-8") as f:
        printed = [[field.strip() for field in line.rstrip("\n").split("|")] for line in f if line.strip()]
    problems = []
    if kind == "capabilities":
        # A separator line, then one capability a line.
        lines = [p for p in printed if len(p) == 2]
        want = offered(array)
        got = set(p[0] for p in lines if p[1] == "SUPPORTED")
        for p in lines:
            if p[1] not in ("SUPPORTED", "UNSUPPORTED"):
                problems.append("capability line %s" % p)
        if got != want:
            problems.append("supported %s, the array offers %s" % (sorted(got), sorted(want)))
        if not want <= set(p[0] for p in lines):
            problems.append("capabilities missing: %s" % sorted(want - set(p[0] for p in lines)))
    else:
        want = expected(array, kind, options.get("--name"), options.get("--id"), options.get("--size"), problems)
        if sorted(printed) != sorted(want):
            problems.append("lsmcli printed\n  %s\nthe array holds\n  %s" % (
                "\n  ".join("|".join(p) for p in sorted(printed)), "\n  ".join("|".join(w) for w in sorted(want))))
    if problems:
        sys.stderr.write("%s: %s\n" % (kind, "\n".join(problems)))
        sys.exit(1)


if __name__ == "__main__":
    main()
