#!/usr/bin/env python3
"""Writes the simulated array's three data files beside this script.

    python3 make_sample.py [OUT_DIR]

SimArray_prg.xml    class definitions (namespace root/vantor)
SimArray_instances.xml  two arrays, Corvanta and Farlight
SimArray_pdc.xml    statistics rules per element type and property

The XML files are what the provider ships and reads; this script only
saves writing the repetitive parts by hand. Edit it and run it again
rather than editing the XML, so that keys, references and capacities stay
consistent. The serial numbers and names are invented.
"""

import os
import sys

NS = "root/vantor"

# ---------------------------------------------------------------------------
# Qualifier definitions: name, type, is-array, scopes, flavors, default.
# ---------------------------------------------------------------------------
QUALIFIER_DEFS = [
    ("Key", "boolean", ["property", "reference"], ["DisableOverride", "ToSubclass"], "false"),
    ("Association", "boolean", ["association"], ["DisableOverride", "ToSubclass"], "false"),
    ("Abstract", "boolean", ["class", "association", "indication"], ["Restricted"], "false"),
    ("Description", "string", ["any"], ["EnableOverride", "ToSubclass", "Translatable"], None),
    ("Override", "string", ["property", "reference", "method"], ["Restricted"], None),
    ("Max", "uint32", ["reference"], ["EnableOverride", "ToSubclass"], None),
    ("Min", "uint32", ["reference"], ["EnableOverride", "ToSubclass"], "0"),
    ("Write", "boolean", ["property"], ["EnableOverride", "ToSubclass"], "false"),
    ("In", "boolean", ["parameter"], ["DisableOverride", "ToSubclass"], "true"),
    ("Out", "boolean", ["parameter"], ["DisableOverride", "ToSubclass"], "false"),
    ("Source", "string", ["class", "association", "indication"], [], None),
    ("Sourcetype", "string", ["class", "association", "indication", "reference"], [], None),
    ("Nonlocal", "string", ["reference"], [], None),
    ("Nonlocaltype", "string", ["reference"], [], None),
    ("VANTOR_Base", "boolean", ["class", "association", "indication"], [], None),
    ("VANTOR_IsLeaf", "boolean", ["class", "association", "indication"], [], None),
    ("VANTOR_TIRSA_Create", "boolean", ["class", "association"], [], None),
    ("VANTOR_TIRSA_Delete", "boolean", ["class", "association"], [], None),
]

# ---------------------------------------------------------------------------
# Classes. A property is (name, type, qualifiers); a qualifier is (name,
# [values]). A method is (name, return type, qualifiers, [parameters]), a
# parameter (name, type, qualifiers).
# ---------------------------------------------------------------------------
KEY = ("Key", ["true"])
WRITE = ("Write", ["true"])


def d(text):
    return ("Description", [text])


def ov(name):
    return ("Override", [name])


class C:
    def __init__(self, name, base=None, quals=None, props=None, methods=None):
        self.name, self.base = name, base
        self.quals = quals or []
        self.props = props or []
        self.methods = methods or []


CLASSES = []


def cls(*args, **kw):
    c = C(*args, **kw)
    CLASSES.append(c)
    return c


ABSTRACT = ("Abstract", ["true"])
ASSOC = ("Association", ["true"])
VBASE = ("VANTOR_Base", ["true"])
LEAF = ("VANTOR_IsLeaf", ["true"])

# Properties every vendor class adds to its standard base.
def vendor_props(ref_name=None, ref_type=None, ref_desc=None, ref_quals=None, common=True):
    props = [
        ("VantorCreated", "datetime", [d("When the simulated element was configured")]),
        ("VantorSequence", "uint64", [d("Order in which the simulation configured the element")]),
        ("VantorTags", "string[]", [d("Free labels of the element"), WRITE]),
    ] if common else []
    if ref_name:
        props.append((ref_name, ref_type, [d(ref_desc)] + (ref_quals or [])))
    return props


SYSTEM_KEYS = [("CreationClassName", "string", [KEY]), ("Name", "string", [KEY, ov("Name")])]
SCOPED_KEYS = [("SystemCreationClassName", "string", [KEY]), ("SystemName", "string", [KEY]),
               ("CreationClassName", "string", [KEY])]

cls("CIM_ManagedElement", quals=[ABSTRACT, d("Root of the managed elements")], props=[
    ("InstanceID", "string", [d("Opaque identity within the namespace")]),
    ("Caption", "string", [d("One-line description")]),
    ("Description", "string", [d("Longer description")]),
    ("ElementName", "string", [d("User-friendly name"), WRITE]),
    ("Generation", "uint64", [d("Changes whenever the element changes")]),
])
cls("CIM_ManagedSystemElement", "CIM_ManagedElement", [ABSTRACT], [
    ("InstallDate", "datetime", [d("When the element was installed")]),
    ("Name", "string", [d("Label by which the element is known")]),
    ("OperationalStatus", "uint16[]", [d("Current statuses of the element")]),
    ("StatusDescriptions", "string[]", [d("Texts of the operational statuses")]),
    ("HealthState", "uint16", [d("Current health")]),
])
cls("CIM_LogicalElement", "CIM_ManagedSystemElement", [ABSTRACT])
cls("CIM_EnabledLogicalElement", "CIM_LogicalElement", [ABSTRACT], [
    ("EnabledState", "uint16", [d("Enabled and disabled states")]),
    ("RequestedState", "uint16", [d("Last requested state")]),
    ("TimeOfLastStateChange", "datetime", [d("When EnabledState last changed")]),
])
cls("CIM_System", "CIM_EnabledLogicalElement", [ABSTRACT], SYSTEM_KEYS + [
    ("NameFormat", "string", [d("How the name was made")]),
    ("PrimaryOwnerName", "string", [d("Who owns the system"), WRITE]),
    ("Roles", "string[]", [d("Roles the system plays")]),
])
cls("CIM_ComputerSystem", "CIM_System", [d("A system that computes")], [
    ("Dedicated", "uint16[]", [d("What the system is dedicated to")]),
    ("OtherIdentifyingInfo", "string[]", [d("Further identities")]),
])
cls("VANTOR_ComputerSystem", "CIM_ComputerSystem", [VBASE, d("Vendor computer system")],
    vendor_props("VantorManagingSystem", "REF VANTOR_ComputerSystem", "System that manages this one"))
cls("VANTOR_StorageSystem", "VANTOR_ComputerSystem", [
    VBASE, d("A block storage array"), ("Source", ["//./root/vantor"]), ("Sourcetype", ["http"])],
    [("Model", "string", [d("Model name"), WRITE])] + vendor_props(
        "VantorPartnerArray", "REF VANTOR_StorageSystem", "Remote replication partner",
        [("Nonlocal", ["//partner/root/vantor"]), ("Nonlocaltype", ["http"])], common=False))
cls("VANTOR_StorageProcessorSystem", "VANTOR_ComputerSystem", [VBASE, d("A storage processor of an array")], [
    ("VantorAdapterName", "string", [d("Adapter name")]),
    ("VantorSlotNumber", "uint32", [d("Slot of the adapter")]),
    ("VantorProtocol", "uint32", [d("Front-end protocol")]),
    ("VantorNumPorts", "uint32", [d("Number of front-end ports")]),
] + vendor_props("VantorPeerProcessor", "REF VANTOR_StorageProcessorSystem",
                 "The processor that takes over on failure", common=False))

cls("CIM_Service", "CIM_EnabledLogicalElement", [ABSTRACT], SCOPED_KEYS + [
    ("Name", "string", [KEY, ov("Name")]),
    ("Started", "boolean", [d("Whether the service runs")]),
    ("StartMode", "string", [d("How the service starts")]),
])
cls("CIM_StorageConfigurationService", "CIM_Service", [d("Allocates storage from pools")],
    methods=[
        ("CreateOrModifyElementFromStoragePool", "uint32", [d("Creates or grows an element from a pool")], [
            ("ElementName", "string", [("In", ["true"])]),
            ("ElementType", "uint16", [("In", ["true"])]),
            # The job and setting classes are not defined here; the loader
            # keeps no referenced class, so the most general one stands.
            ("Job", "REF CIM_ManagedElement", [("In", ["false"]), ("Out", ["true"])]),
            ("Goal", "REF CIM_ManagedElement", [("In", ["true"])]),
            ("InPool", "REF CIM_StoragePool", [("In", ["true"])]),
            ("TheElement", "REF CIM_LogicalElement", [("In", ["true"]), ("Out", ["true"])]),
            ("Size", "uint64", [("In", ["true"]), ("Out", ["true"])]),
        ]),
        ("ReturnToStoragePool", "uint32", [d("Returns an element's space to its pool")], [
            ("TheElement", "REF CIM_LogicalElement", [("In", ["true"])]),
        ]),
    ])
cls("VANTOR_StorageConfigurationService", "CIM_StorageConfigurationService",
    [VBASE, d("Storage configuration service of an array")],
    vendor_props("VantorDefaultPool", "REF VANTOR_StoragePool", "Pool used when a request names none"))

cls("CIM_LogicalDevice", "CIM_EnabledLogicalElement", [ABSTRACT], SCOPED_KEYS + [
    ("DeviceID", "string", [KEY]),
])
cls("CIM_StorageExtent", "CIM_LogicalDevice", [d("A run of blocks")], [
    ("BlockSize", "uint64", [d("Bytes per block")]),
    ("NumberOfBlocks", "uint64", [d("Blocks of the extent")]),
    ("ConsumableBlocks", "uint64", [d("Blocks that can be used")]),
    ("Primordial", "boolean", [d("Whether the extent is raw capacity")]),
    ("ExtentStatus", "uint16[]", [d("Statuses of the extent")]),
])
cls("CIM_StorageVolume", "CIM_StorageExtent", [d("A volume exported to hosts")])
# A new volume's properties are written one by one, inherited ones too.
cls("VANTOR_StorageVolume", "CIM_StorageVolume", [VBASE, d("A volume of an array")], [
    ("Caption", "string", [ov("Caption"), WRITE]),
    ("Name", "string", [ov("Name"), WRITE]),
    ("BlockSize", "uint64", [ov("BlockSize"), WRITE]),
    ("ConsumableBlocks", "uint64", [ov("ConsumableBlocks"), WRITE]),
    ("StatusDescriptions", "string[]", [ov("StatusDescriptions"), WRITE]),
    ("VantorWWN", "string", [d("World-wide name of the volume"), WRITE]),
    ("VantorSpaceConsumed", "uint64", [d("Bytes taken from the pool"), WRITE]),
    ("VantorIsComposite", "boolean", [d("Whether the volume is made of others"), WRITE]),
    ("VantorIsMapped", "boolean", [d("Whether the volume is mapped to a port"), WRITE]),
    ("VantorIsBound", "boolean", [d("Whether the volume is bound to its pool"), WRITE]),
    ("ThinlyProvisioned", "boolean", [d("Whether space is allocated on write"), WRITE]),
    ("Usage", "uint16", [d("What the volume is used for"), WRITE]),
    ("Access", "uint16", [d("Read and write access"), WRITE]),
    ("VantorRewindorEnabled", "boolean", [d("Whether point-in-time rewind is on"), WRITE]),
    ("VantorRaidLevel", "string", [d("RAID level"), WRITE]),
    ("VantorDataFormat", "string", [d("Data format"), WRITE]),
] + vendor_props("VantorReplicaSource", "REF VANTOR_StorageVolume", "The volume this one was copied from"))
cls("VANTOR_DiskExtent", "CIM_StorageExtent", [VBASE, d("Raw capacity of one disk")], [
    ("VantorDiskType", "string", [d("Kind of disk")]),
] + vendor_props("VantorHomeProcessor", "REF VANTOR_StorageProcessorSystem", "Processor that owns the disk"))
cls("CIM_LogicalPort", "CIM_LogicalDevice", [d("A port of a device")], [
    ("Speed", "uint64", [d("Bits per second")]),
    ("MaxSpeed", "uint64", [d("Highest bits per second")]),
    ("UsageRestriction", "uint16", [d("Front end, back end or both")]),
    ("PortType", "uint16", [d("Kind of port")]),
])
cls("VANTOR_FrontEndFCPort", "CIM_LogicalPort", [VBASE, d("A front-end Fibre Channel port")], [
    ("PermanentAddress", "string", [d("World-wide port name")]),
    ("LinkTechnology", "uint16", [d("Link technology")]),
    ("VantorPortName", "string", [d("Port name within the array")]),
    ("VantorPortAttributes", "uint16[]", [d("Port attributes")]),
] + vendor_props("VantorFailoverPort", "REF VANTOR_FrontEndFCPort", "Port that takes over on failure"))

cls("CIM_StoragePool", "CIM_LogicalElement", [d("Capacity from which elements are allocated")], [
    ("InstanceID", "string", [KEY, ov("InstanceID")]),
    ("PoolID", "string", [d("Name of the pool in the array")]),
    ("Primordial", "boolean", [d("Whether the pool is raw capacity")]),
    ("TotalManagedSpace", "uint64", [d("Bytes managed by the pool")]),
    ("RemainingManagedSpace", "uint64", [d("Bytes not yet allocated")]),
    ("Usage", "uint16", [d("What the pool may be used for")]),
    ("ClientSettableUsage", "uint16[]", [d("Usages a client may set")]),
])
cls("VANTOR_StoragePool", "CIM_StoragePool", [VBASE, d("A storage pool of an array")], [
    ("VantorIsBound", "boolean", [d("Whether the pool is bound")]),
    ("VantorTotalRawCapacity", "uint64", [d("Raw bytes of the pool")]),
    ("VantorRemainingRawCapacity", "uint64", [d("Raw bytes not yet allocated")]),
    ("VantorSubscribedCapacity", "uint64", [d("Bytes promised to volumes")]),
    ("VantorMaxSubscriptionPercent", "uint16", [d("Oversubscription limit")]),
    ("VantorPoolID", "string", [d("Vendor pool name")]),
    ("VantorDiskDriveType", "string", [d("Kind of disks below the pool")]),
] + vendor_props("VantorParentPool", "REF VANTOR_StoragePool", "Pool this one was carved from"))

cls("CIM_StatisticalData", "CIM_ManagedElement", [ABSTRACT], [
    ("InstanceID", "string", [KEY, ov("InstanceID")]),
    ("StartStatisticTime", "datetime", [d("When the counters started")]),
    ("StatisticTime", "datetime", [d("When the counters were read")]),
    ("SampleInterval", "datetime", [d("Interval of the samples")]),
])
STAT_PROPS = ["TotalIOs", "KBytesTransferred", "ReadIOs", "ReadHitIOs", "WriteIOs", "WriteHitIOs",
              "KBytesRead", "KBytesWritten", "IOTimeCounter", "ReadIOTimeCounter",
              "WriteIOTimeCounter", "IdleTimeCounter"]
cls("CIM_BlockStorageStatisticalData", "CIM_StatisticalData", [d("Block statistics of an element")],
    [("ElementType", "uint16", [d("Kind of element measured")])] +
    [(p, "uint64", [d("Counter " + p)]) for p in STAT_PROPS])
cls("VANTOR_BlockStorageStatisticalData", "CIM_BlockStorageStatisticalData",
    [VBASE, d("Block statistics of an array element")],
    vendor_props("VantorMeasuredElement", "REF CIM_ManagedElement", "The element measured"))

# Associations.
cls("CIM_Dependency", quals=[ASSOC, ABSTRACT, d("One element depends on another")], props=[
    ("Antecedent", "REF CIM_ManagedElement", [KEY]),
    ("Dependent", "REF CIM_ManagedElement", [KEY]),
])
cls("CIM_Component", quals=[ASSOC, ABSTRACT, d("One element is part of another")], props=[
    ("GroupComponent", "REF CIM_ManagedElement", [KEY]),
    ("PartComponent", "REF CIM_ManagedElement", [KEY]),
])
cls("CIM_SystemComponent", "CIM_Component", [ASSOC], [
    ("GroupComponent", "REF CIM_System", [KEY, ov("GroupComponent")]),
    ("PartComponent", "REF CIM_ManagedSystemElement", [ov("PartComponent")]),
])
cls("CIM_SystemDevice", "CIM_SystemComponent", [ASSOC, d("Devices of a system")], [
    ("GroupComponent", "REF CIM_System", [ov("GroupComponent"), ("Max", ["1"]), ("Min", ["1"])]),
    ("PartComponent", "REF CIM_LogicalDevice", [ov("PartComponent")]),
])
cls("CIM_ComponentCS", "CIM_SystemComponent", [ASSOC, d("Systems inside a system")], [
    ("GroupComponent", "REF CIM_ComputerSystem", [ov("GroupComponent")]),
    ("PartComponent", "REF CIM_ComputerSystem", [ov("PartComponent")]),
])
cls("CIM_ConcreteDependency", "CIM_Dependency", [ASSOC, d("A dependency of concrete elements")], [
    ("Antecedent", "REF CIM_ManagedElement", [ov("Antecedent")]),
    ("Dependent", "REF CIM_ManagedElement", [ov("Dependent")]),
])
cls("CIM_AllocatedFromStoragePool", "CIM_Dependency", [ASSOC, d("Space taken from a pool")], [
    ("Antecedent", "REF CIM_StoragePool", [ov("Antecedent"), ("Max", ["1"])]),
    ("Dependent", "REF CIM_LogicalElement", [ov("Dependent")]),
    ("SpaceConsumed", "uint64", [d("Bytes taken from the pool")]),
])
cls("CIM_ElementStatisticalData", quals=[ASSOC, d("Statistics of an element")], props=[
    ("ManagedElement", "REF CIM_ManagedElement", [KEY, ("Min", ["1"]), ("Max", ["1"])]),
    ("Stats", "REF CIM_StatisticalData", [KEY]),
])


def vendor_assoc(name, base, desc, refs):
    cls(name, base, [ASSOC, VBASE, d(desc)],
        [(r, "REF " + t, [ov(r)]) for r, t in refs] + vendor_props())


vendor_assoc("VANTOR_ComponentCS", "CIM_ComponentCS", "Storage processors of an array",
             [("GroupComponent", "VANTOR_StorageSystem"), ("PartComponent", "VANTOR_StorageProcessorSystem")])
vendor_assoc("VANTOR_SystemDevice", "CIM_SystemDevice", "Devices of an array or processor",
             [("GroupComponent", "VANTOR_ComputerSystem"), ("PartComponent", "CIM_LogicalDevice")])
vendor_assoc("VANTOR_AllocatedFromStoragePool", "CIM_AllocatedFromStoragePool",
             "Space of a volume or pool taken from a pool",
             [("Antecedent", "VANTOR_StoragePool"), ("Dependent", "CIM_LogicalElement")])
vendor_assoc("VANTOR_ConcreteDependency", "CIM_ConcreteDependency", "Disks below a primordial pool",
             [("Antecedent", "VANTOR_DiskExtent"), ("Dependent", "VANTOR_StoragePool")])
vendor_assoc("VANTOR_ElementStatisticalData", "CIM_ElementStatisticalData",
             "Statistics of an array element",
             [("ManagedElement", "CIM_ManagedElement"), ("Stats", "VANTOR_BlockStorageStatisticalData")])

FAMILIES = [("Corv", "Corvanta"), ("Farl", "Farlight")]
for prefix, family in FAMILIES:
    cls(prefix + "_StorageSystem", "VANTOR_StorageSystem", [LEAF, d(family + " storage array")])
    cls(prefix + "_StorageProcessorSystem", "VANTOR_StorageProcessorSystem",
        [LEAF, d(family + " storage processor")])
    cls(prefix + "_StorageConfigurationService", "VANTOR_StorageConfigurationService",
        [LEAF, d(family + " storage configuration service")])
    cls(prefix + "_StorageVolume", "VANTOR_StorageVolume",
        [LEAF, ("VANTOR_TIRSA_Create", ["true"]), ("VANTOR_TIRSA_Delete", ["true"]),
         d(family + " volume")])
    cls(prefix + "_DiskExtent", "VANTOR_DiskExtent", [LEAF, d(family + " disk extent")])
    cls(prefix + "_FrontEndFCPort", "VANTOR_FrontEndFCPort", [LEAF, d(family + " front-end port")])
    cls(prefix + "_BlockStorageStatisticalData", "VANTOR_BlockStorageStatisticalData",
        [LEAF, d(family + " block statistics")])
POOL_CLASSES = {"Corv": ("Corv_PrimordialStoragePool", "Corv_VirtualProvisioningPool"),
                "Farl": ("Farl_PrimordialStoragePool", "Farl_UnifiedStoragePool")}
for prefix, family in FAMILIES:
    prim, conc = POOL_CLASSES[prefix]
    cls(prim, "VANTOR_StoragePool", [LEAF, d(family + " raw capacity of the disks")])
    cls(conc, "VANTOR_StoragePool", [LEAF, d(family + " pool for volumes")])


# ---------------------------------------------------------------------------
# Writing XML.
# ---------------------------------------------------------------------------
def esc(text):
    return (text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
            .replace('"', "&quot;"))


def qualifiers_xml(quals, indent):
    out = []
    for name, values in quals:
        vals = "".join("<Value>%s</Value>" % esc(v) for v in values)
        out.append('%s<Qualifier name="%s">%s</Qualifier>' % (indent, name, vals))
    return out


def member_xml(tag, name, type_, quals, indent, children=None):
    inner = qualifiers_xml(quals, indent + "  ") + (children or [])
    head = '%s<%s Name="%s" Type="%s"' % (indent, tag, name, esc(type_))
    if not inner:
        return [head + "/>"]
    return [head + ">"] + inner + ["%s</%s>" % (indent, tag)]


def write_prg(path):
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           "<!-- Class definitions of the simulated storage arrays: the standard classes",
           "     they build on, the vendor classes, the Corvanta (Corv_) and Farlight",
           "     (Farl_) classes, and their associations. Written by make_sample.py. -->",
           "<WexaProvider>",
           '  <Name Value="SimArray"/>',
           '  <NameSpace Value="%s"/>' % NS,
           '  <Vendor Value="Vantor"/>',
           '  <ProtocolInterface Value="tirsa"/>',
           '  <ApiMapping Value="xmlreader"/>',
           "  <QualifierDefList>"]
    for name, type_, scopes, flavors, default in QUALIFIER_DEFS:
        out.append('    <QualifierDef Name="%s" Type="%s" IsArray="false">' % (name, type_))
        out.append("      <Scope>%s</Scope>" % "".join("<ScopeValue>%s</ScopeValue>" % s for s in scopes))
        if flavors:
            out.append("      <Flavor>%s</Flavor>" %
                       "".join("<FlavorValue>%s</FlavorValue>" % f for f in flavors))
        if default is not None:
            out.append("      <DefaultValue>%s</DefaultValue>" % default)
        out.append("    </QualifierDef>")
    out.append("  </QualifierDefList>")
    out.append("  <ClassList>")
    for c in CLASSES:
        attrs = 'Name="%s"' % c.name + (' BaseClass="%s"' % c.base if c.base else "")
        out.append("    <Class %s>" % attrs)
        out += qualifiers_xml(c.quals, "      ")
        for name, type_, quals in c.props:
            out += member_xml("Property", name, type_, quals, "      ")
        for name, type_, quals, params in c.methods:
            kids = []
            for pname, ptype, pquals in params:
                kids += member_xml("Parameter", pname, ptype, pquals, "        ")
            out += member_xml("Method", name, type_, quals, "      ", kids)
        out.append("    </Class>")
    out.append("  </ClassList>")
    out.append("</WexaProvider>")
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")


# ---------------------------------------------------------------------------
# Instances.
# ---------------------------------------------------------------------------
def iname_value(text):
    # Escapes of the object layer's instance-name text.
    return (text.replace("\\", "\\\\").replace("%", "\\%").replace("=", "\\=")
            .replace('"', '\\"'))


def instance_name(leaf, keys):
    parts = ["%s:%s" % (NS, leaf)]
    for k in sorted(keys, key=lambda kv: kv[0]):
        parts.append("%s=%s" % (k[0], iname_value(k[1])))
    return "%".join(parts)


class Inst:
    def __init__(self, leaf, keys, props):
        self.leaf = leaf
        self.keys = keys              # [(name, type, value)]
        self.props = props            # [(name, type, value or [values])]
        self.name = instance_name(leaf, [(k, v) for k, _, v in keys])


INSTANCES = []  # in file order; grouped by leaf class when written
SEQ = [0]


def add(leaf, keys, props, vendor=True, created=None):
    if vendor:
        SEQ[0] += 1
        props = props + [("VantorCreated", "datetime", created or "20240301080000.000000+000"),
                         ("VantorSequence", "uint64", str(SEQ[0])),
                         ("VantorTags", "string[]", ["simulated", leaf.split("_")[0].lower()])]
    inst = Inst(leaf, keys, props)
    INSTANCES.append(inst)
    return inst


def assoc(leaf, refs, props=None):
    keys = [(role, "REFERENCE", target.name) for role, target in refs]
    return add(leaf, keys, props or [], vendor=False)


GIB = 1 << 30
BLOCK = 512
DISK_BLOCKS = 4687500000          # 2.4 TB a disk
DISKS = 16
CONCRETE_POOL_BYTES = 9600000000000
VOLUMES = 40
PORTS_PER_SP = 4

ARRAYS = [
    # prefix, family, system name, serial, processor names, volume DeviceID form, model
    dict(prefix="Corv", family="Corvanta", name="CORVANTA+000290017351", serial="000290017351",
         sps=["FA-1D", "FA-2D"], partner="000290017388", model="Telvo20Q",
         vol_id=lambda i: "0A%02X" % i, vol_name=lambda i: "corv_vol_%02d" % i,
         pools=["TP00001", "TP00002", "TP00003"], prim="PRIMORDIAL",
         pool_id=lambda sysname, kind, pid: "%s+%s+%s" % (sysname, kind, pid),
         created="20240301080000.000000+000"),
    dict(prefix="Farl", family="Farlight", name="Farlight+7041385209", serial="7041385209",
         sps=["SP_A", "SP_B"], partner="7041385288", model="Rack Mounted Qarn5300",
         vol_id=lambda i: "%06d" % (100 + i), vol_name=lambda i: "fl_lun_%02d" % i,
         pools=["Pool0", "Pool1", "Pool2"], prim="Primordial",
         pool_id=lambda sysname, kind, pid: "%s+%s+%s" % (sysname, kind, pid),
         created="20240415123000.000000+000"),
]

STAT_SETS = {
    2: STAT_PROPS,
    8: STAT_PROPS,
    6: ["TotalIOs", "KBytesTransferred", "ReadIOs", "WriteIOs", "KBytesRead", "KBytesWritten",
        "IOTimeCounter", "IdleTimeCounter"],
}


def stats_values(element_type, index):
    # Plausible starting counters: reads outnumber writes, hits are a part of them.
    base = {2: 5000000, 8: 40000, 6: 600000}[element_type] + 1000 * index
    reads, writes = base * 3, base * 2
    vals = {"ReadIOs": reads, "WriteIOs": writes, "TotalIOs": reads + writes,
            "ReadHitIOs": reads // 2, "WriteHitIOs": writes // 2,
            "KBytesRead": reads * 8, "KBytesWritten": writes * 8,
            "KBytesTransferred": (reads + writes) * 8,
            "IOTimeCounter": (reads + writes) // 4, "ReadIOTimeCounter": reads // 5,
            "WriteIOTimeCounter": writes // 3, "IdleTimeCounter": base * 10}
    return [(p, "uint64", str(vals[p])) for p in STAT_SETS[element_type]]


def build_array(a):
    p, sysname, created = a["prefix"], a["name"], a["created"]
    sys_cls = p + "_StorageSystem"
    sp_cls = p + "_StorageProcessorSystem"
    system = add(sys_cls, [("CreationClassName", "string", sys_cls), ("Name", "string", sysname)], [
        ("ElementName", "string", "%s array %s" % (a["family"], a["serial"])),
        ("Caption", "string", "%s storage array" % a["family"]),
        ("Description", "string", a["partner"]),
        ("Model", "string", a["model"]),
        ("NameFormat", "string", "Other"),
        ("PrimaryOwnerName", "string", "Storage Administrator"),
        ("Dedicated", "uint16[]", ["3", "15"]),
        ("OtherIdentifyingInfo", "string[]", [a["serial"]]),
        ("Roles", "string[]", ["Block Server"]),
        ("OperationalStatus", "uint16[]", ["2"]),
        ("StatusDescriptions", "string[]", ["OK"]),
        ("HealthState", "uint16", "5"),
        ("EnabledState", "uint16", "2"),
        ("RequestedState", "uint16", "12"),
        ("InstallDate", "datetime", created),
        ("TimeOfLastStateChange", "datetime", created),
    ], created=created)

    sps = []
    for n, adapter in enumerate(a["sps"]):
        spname = sysname + "+" + adapter
        sps.append(add(sp_cls, [("CreationClassName", "string", sp_cls), ("Name", "string", spname)], [
            ("ElementName", "string", "Adapter " + adapter),
            ("VantorAdapterName", "string", adapter),
            ("VantorSlotNumber", "uint32", str(n + 1)),
            ("VantorProtocol", "uint32", "4"),
            ("VantorNumPorts", "uint32", str(PORTS_PER_SP)),
            ("Roles", "string[]", ["Front End"]),
            ("Dedicated", "uint16[]", ["16"]),
            ("OperationalStatus", "uint16[]", ["2"]),
            ("HealthState", "uint16", "5"),
            ("EnabledState", "uint16", "2"),
            ("InstallDate", "datetime", created),
        ], created=created))

    svc_cls = p + "_StorageConfigurationService"
    add(svc_cls, [("CreationClassName", "string", svc_cls),
                  ("Name", "string", "VantorStorageConfigurationService"),
                  ("SystemCreationClassName", "string", sys_cls),
                  ("SystemName", "string", sysname)], [
        ("ElementName", "string", "Storage configuration service"),
        ("Started", "boolean", "true"),
        ("StartMode", "string", "Automatic"),
        ("OperationalStatus", "uint16[]", ["2"]),
        ("EnabledState", "uint16", "2"),
        ("InstallDate", "datetime", created),
    ], created=created)

    # Disks, and the primordial pool over all of them.
    ext_cls = p + "_DiskExtent"
    disks = []
    for i in range(DISKS):
        disks.append(add(ext_cls, [("CreationClassName", "string", ext_cls), ("DeviceID", "string", "DSK%02d" % i),
                                   ("SystemCreationClassName", "string", sys_cls),
                                   ("SystemName", "string", sysname)], [
            ("ElementName", "string", "Disk %02d" % i),
            ("Name", "string", "%s+DSK%02d" % (sysname, i)),
            ("BlockSize", "uint64", str(BLOCK)),
            ("NumberOfBlocks", "uint64", str(DISK_BLOCKS)),
            ("ConsumableBlocks", "uint64", str(DISK_BLOCKS)),
            ("Primordial", "boolean", "true"),
            ("ExtentStatus", "uint16[]", ["16"]),
            ("VantorDiskType", "string", "SAS" if i < 12 else "SSD"),
            ("OperationalStatus", "uint16[]", ["2"]),
            ("HealthState", "uint16", "5"),
            ("InstallDate", "datetime", created),
        ], created=created))

    prim_cls, conc_cls = POOL_CLASSES[p]
    raw = DISKS * DISK_BLOCKS * BLOCK
    # Volumes: sizes in whole GiB, pools in turn.
    vol_sizes = [(8 + 4 * (i % 5)) * GIB for i in range(VOLUMES)]
    vol_pool = [i % 3 for i in range(VOLUMES)]
    used = [sum(s for s, q in zip(vol_sizes, vol_pool) if q == k) for k in range(3)]

    def pool(leaf, kind, pid, primordial, total, remaining, subscribed):
        iid = a["pool_id"](sysname, kind, pid)
        return add(leaf, [("InstanceID", "string", iid)], [
            ("ElementName", "string", pid),
            ("PoolID", "string", pid),
            ("VantorPoolID", "string", pid),
            ("Primordial", "boolean", "true" if primordial else "false"),
            ("TotalManagedSpace", "uint64", str(total)),
            ("RemainingManagedSpace", "uint64", str(remaining)),
            ("VantorTotalRawCapacity", "uint64", str(total)),
            ("VantorRemainingRawCapacity", "uint64", str(remaining)),
            ("VantorSubscribedCapacity", "uint64", str(subscribed)),
            ("VantorMaxSubscriptionPercent", "uint16", "100"),
            ("VantorIsBound", "boolean", "true"),
            ("VantorDiskDriveType", "string", "SAS"),
            ("Usage", "uint16", "2" if primordial else "3"),
            ("ClientSettableUsage", "uint16[]", [] if primordial else ["3", "4"]),
            ("OperationalStatus", "uint16[]", ["2"]),
            ("HealthState", "uint16", "5"),
            ("InstallDate", "datetime", created),
        ], created=created)

    prim = pool(prim_cls, "P", a["prim"], True, raw, raw - 3 * CONCRETE_POOL_BYTES, 3 * CONCRETE_POOL_BYTES)
    pools = [pool(conc_cls, "TP" if p == "Corv" else "U", pid, False, CONCRETE_POOL_BYTES,
                  CONCRETE_POOL_BYTES - used[k], used[k])
             for k, pid in enumerate(a["pools"])]

    vol_cls = p + "_StorageVolume"
    vols = []
    for i in range(VOLUMES):
        dev = a["vol_id"](i)
        blocks = vol_sizes[i] // BLOCK
        vols.append(add(vol_cls, [("CreationClassName", "string", vol_cls), ("DeviceID", "string", dev),
                                  ("SystemCreationClassName", "string", sys_cls),
                                  ("SystemName", "string", sysname)], [
            ("ElementName", "string", a["vol_name"](i)),
            ("Name", "string", dev),
            ("Caption", "string", pools[vol_pool[i]].name),
            ("BlockSize", "uint64", str(BLOCK)),
            ("NumberOfBlocks", "uint64", str(blocks)),
            ("ConsumableBlocks", "uint64", str(blocks)),
            ("Primordial", "boolean", "false"),
            ("ExtentStatus", "uint16[]", ["2"]),
            ("VantorWWN", "string", "6%015d%s%04X" % (0, a["serial"][-8:].rjust(12, "0"), i)),
            ("VantorSpaceConsumed", "uint64", str(vol_sizes[i])),
            ("VantorIsComposite", "boolean", "false"),
            ("VantorIsMapped", "boolean", "true" if i % 4 else "false"),
            ("VantorIsBound", "boolean", "true"),
            ("ThinlyProvisioned", "boolean", "true" if p == "Corv" else "false"),
            ("Usage", "uint16", "2"),
            ("Access", "uint16", "3"),
            ("VantorRewindorEnabled", "boolean", "false"),
            ("VantorRaidLevel", "string", "RAID5" if i % 2 else "RAID1"),
            ("VantorDataFormat", "string", "FBA"),
            ("OperationalStatus", "uint16[]", ["2"]),
            ("StatusDescriptions", "string[]", ["OK", "ONLINE"]),
            ("HealthState", "uint16", "5"),
            ("EnabledState", "uint16", "2"),
            ("InstallDate", "datetime", created),
        ], created=created))

    port_cls = p + "_FrontEndFCPort"
    ports = []
    for s, sp in enumerate(sps):
        adapter = a["sps"][s]
        for k in range(PORTS_PER_SP):
            ports.append(add(port_cls, [("CreationClassName", "string", port_cls),
                                        ("DeviceID", "string", "%s+%d" % (adapter, k)),
                                        ("SystemCreationClassName", "string", sp_cls),
                                        ("SystemName", "string", sp.keys[1][2])], [
                ("ElementName", "string", "%s:%d" % (adapter, k)),
                ("Name", "string", "%s:%d" % (adapter, k)),
                ("VantorPortName", "string", "%s:%d" % (adapter, k)),
                ("PermanentAddress", "string", "50000000%s%d%d" % (a["serial"][-6:], s, k)),
                ("Speed", "uint64", "16000000000"),
                ("MaxSpeed", "uint64", "32000000000"),
                ("LinkTechnology", "uint16", "4"),
                ("UsageRestriction", "uint16", "2"),
                ("PortType", "uint16", "50"),
                ("VantorPortAttributes", "uint16[]", ["1"]),
                ("OperationalStatus", "uint16[]", ["2"]),
                ("HealthState", "uint16", "5"),
                ("EnabledState", "uint16", "2"),
                ("InstallDate", "datetime", created),
            ], created=created))

    stat_cls = p + "_BlockStorageStatisticalData"

    def stats(element, element_type, word, suffix, index):
        iid = sysname + "+" + word + (("+" + suffix) if suffix else "")
        return add(stat_cls, [("InstanceID", "string", iid)], [
            ("ElementName", "string", "Statistics of " + (suffix or sysname)),
            ("ElementType", "uint16", str(element_type)),
            ("StartStatisticTime", "datetime", created),
            ("StatisticTime", "datetime", "20240601000000.000000+000"),
            ("SampleInterval", "datetime", "00000000000500.000000:000"),
        ] + stats_values(element_type, index), created=created)

    stat_pairs = [(system, stats(system, 2, "Array", "", 0))]
    stat_pairs += [(v, stats(v, 8, "Volume", v.keys[1][2], i)) for i, v in enumerate(vols)]
    stat_pairs += [(pt, stats(pt, 6, "FEPort", pt.props[2][2], i)) for i, pt in enumerate(ports)]

    # Associations.
    for sp in sps:
        assoc("VANTOR_ComponentCS", [("GroupComponent", system), ("PartComponent", sp)])
    for v in vols:
        assoc("VANTOR_SystemDevice", [("GroupComponent", system), ("PartComponent", v)])
    for dk in disks:
        assoc("VANTOR_SystemDevice", [("GroupComponent", system), ("PartComponent", dk)])
    for i, pt in enumerate(ports):
        assoc("VANTOR_SystemDevice", [("GroupComponent", sps[i // PORTS_PER_SP]), ("PartComponent", pt)])
    for pl in pools:
        assoc("VANTOR_AllocatedFromStoragePool", [("Antecedent", prim), ("Dependent", pl)],
              [("SpaceConsumed", "uint64", str(CONCRETE_POOL_BYTES))])
    for i, v in enumerate(vols):
        assoc("VANTOR_AllocatedFromStoragePool", [("Antecedent", pools[vol_pool[i]]), ("Dependent", v)],
              [("SpaceConsumed", "uint64", str(vol_sizes[i]))])
    for dk in disks:
        assoc("VANTOR_ConcreteDependency", [("Antecedent", dk), ("Dependent", prim)])
    for element, st in stat_pairs:
        assoc("VANTOR_ElementStatisticalData", [("ManagedElement", element), ("Stats", st)])


def prop_xml(name, type_, value, is_key):
    key = ' IsKey="TRUE"' if is_key else ""
    head = '        <Property Name="%s" Type="%s"%s' % (name, esc(type_), key)
    if isinstance(value, list):
        if not value:
            return head + "/>"
        return head + ">" + "".join("<Value>%s</Value>" % esc(v) for v in value) + "</Property>"
    return head + ">" + esc(value) + "</Property>"


def write_instances(path):
    for a in ARRAYS:
        build_array(a)
    groups = {}
    order = []
    for inst in INSTANCES:
        if inst.leaf not in groups:
            groups[inst.leaf] = []
            order.append(inst.leaf)
        groups[inst.leaf].append(inst)
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           "<!-- Instances of the two simulated arrays, a Corvanta and a Farlight",
           "     array: system, storage processors, configuration service, disks,",
           "     pools, volumes, front-end ports, their statistics and the",
           "     associations between them. Reference values are the Names of the",
           "     instances they refer to. Written by make_sample.py. -->",
           "<InstanceData>"]
    for leaf in order:
        out.append('  <Class Name="%s">' % leaf)
        for inst in groups[leaf]:
            out.append('    <Instance Name="%s" LeafClass="%s">' % (esc(inst.name), leaf))
            for name, type_, value in inst.keys:
                out.append(prop_xml(name, type_, value, True))
            for name, type_, value in inst.props:
                out.append(prop_xml(name, type_, value, False))
            out.append("    </Instance>")
        out.append("  </Class>")
    out.append("</InstanceData>")
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")


# ---------------------------------------------------------------------------
# Statistics rules: per element type a scale for the random steps.
# ---------------------------------------------------------------------------
RULE_TYPES = [(2, "system", 10), (8, "volume", 1), (6, "port", 4)]
RULE_STEPS = {  # property: (from, to) of one step at scale 1, latency in ms
    "TotalIOs": (50, 500, 2), "KBytesTransferred": (400, 4000, 2),
    "ReadIOs": (30, 300, 2), "ReadHitIOs": (10, 150, 1),
    "WriteIOs": (20, 200, 3), "WriteHitIOs": (5, 100, 1),
    "KBytesRead": (240, 2400, 2), "KBytesWritten": (160, 1600, 3),
    "IOTimeCounter": (10, 120, 5), "ReadIOTimeCounter": (5, 60, 4),
    "WriteIOTimeCounter": (5, 80, 6), "IdleTimeCounter": (100, 1000, 1),
}
MAX_COUNTER = 9223372036854775807


def write_pdc(path):
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           "<!-- Statistics rules of the simulated arrays: one rule per statistics",
           "     property and element type (2 system, 8 volume, 6 front-end port).",
           "     Counters start at InitialValue, grow by a random step between",
           "     RangeFrom and RangeTo and restart at InitialValue on reaching",
           "     MaxValue. Written by make_sample.py. -->",
           "<PDCConfigData>"]
    for etype, word, scale in RULE_TYPES:
        for prop in STAT_SETS[etype]:
            lo, hi, latency = RULE_STEPS[prop]
            out += ["  <Rule>",
                    "    <Property>%s</Property>" % prop,
                    "    <ElementType>%d</ElementType>" % etype,
                    "    <RangeFrom>%d</RangeFrom>" % (lo * scale),
                    "    <RangeTo>%d</RangeTo>" % (hi * scale),
                    "    <Latency>%d</Latency>" % latency,
                    "    <Counter>yes</Counter>",
                    "    <InitialValue>100</InitialValue>",
                    "    <MaxValue>%d</MaxValue>" % MAX_COUNTER,
                    "  </Rule>"]
    out.append("</PDCConfigData>")
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    write_prg(os.path.join(out_dir, "SimArray_prg.xml"))
    write_instances(os.path.join(out_dir, "SimArray_instances.xml"))
    write_pdc(os.path.join(out_dir, "SimArray_pdc.xml"))


if __name__ == "__main__":
    main()
