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
    ("Indication", "boolean", ["class", "indication"], ["DisableOverride", "ToSubclass"], "false"),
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
# What a client may change; the array's own code writes any property.
WRITE = ("Write", ["true"])


def IN(name, type_):
    return (name, type_, [("In", ["true"])])


def OUT(name, type_):
    return (name, type_, [("In", ["false"]), ("Out", ["true"])])


def INOUT(name, type_):
    return (name, type_, [("In", ["true"]), ("Out", ["true"])])


JOB = OUT("Job", "REF CIM_ConcreteJob")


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
    # The loader takes a key over from the direct base only, so every
    # overridden reference of an association says it is a key.
    if ("Association", ["true"]) in c.quals:
        c.props = [(n, t, q if not t.startswith("REF ") or KEY in q else [KEY] + q)
                   for n, t, q in c.props]
    CLASSES.append(c)
    return c


ABSTRACT = ("Abstract", ["true"])
ASSOC = ("Association", ["true"])
VBASE = ("VANTOR_Base", ["true"])
INDICATION = ("Indication", ["true"])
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
    ("Description", "string", [d("Longer description"), WRITE]),
    ("ElementName", "string", [d("User-friendly name"), WRITE]),
    ("Generation", "uint64", [d("Changes whenever the element changes")]),
], methods=[
    # Test controls that every simulated element answers.
    ("TriggerModifyEvent", "uint32", [d("Sends a modification indication")], [
        IN("ClassName", "string"), IN("PropertyName", "string"),
        IN("PropertyValue1", "string"), IN("PropertyValue2", "string")]),
    ("TriggerAddOrDeleteEvent", "uint32", [d("Sends a creation or deletion indication")], [
        IN("ClassName", "string"), IN("AddOrDelete", "uint16"), IN("ElementID", "string")]),
    ("SetFailOnDemand", "uint32", [d("Makes the next calls of a method fail")], [
        IN("MethodName", "string"), IN("Count", "uint16")]),
    ("GetErrors", "uint32", [d("Always fails")], []),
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
    [("Model", "string", [d("Model name")])] + vendor_props(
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
            # A reference parameter names the most general class that the
            # simulated arrays pass in it.
            ("Job", "REF CIM_ConcreteJob", [("In", ["false"]), ("Out", ["true"])]),
            ("Goal", "REF CIM_ManagedElement", [("In", ["true"])]),
            ("InPool", "REF CIM_StoragePool", [("In", ["true"])]),
            ("TheElement", "REF CIM_LogicalElement", [("In", ["true"]), ("Out", ["true"])]),
            ("Size", "uint64", [("In", ["true"]), ("Out", ["true"])]),
            IN("VantorCollections", "REF CIM_ManagedElement[]"),
            IN("VantorNumberOfDevices", "uint32"),
        ]),
        ("ReturnToStoragePool", "uint32", [d("Returns an element's space to its pool")], [
            ("TheElement", "REF CIM_LogicalElement", [("In", ["true"])]),
            IN("TheElements", "REF CIM_LogicalElement[]"),
            JOB,
        ]),
        ("ReturnElementsToStoragePool", "uint32", [d("Returns several elements' space")], [
            IN("TheElements", "REF CIM_LogicalElement[]"),
            JOB,
        ]),
    ])
cls("VANTOR_StorageConfigurationService", "CIM_StorageConfigurationService",
    [VBASE, d("Storage configuration service of an array")],
    vendor_props("VantorDefaultPool", "REF VANTOR_StoragePool", "Pool used when a request names none"),
    methods=[
        ("VantorGetStoragePoolConstituentElements", "uint32", [d("The disks below a pool")], [
            IN("Pool", "REF CIM_StoragePool"), IN("ElementType", "uint16"),
            OUT("OutElements", "REF CIM_ManagedElement[]")]),
        ("VantorSetUnsetRewindor", "uint32", [d("Turns point-in-time rewind on or off")], [
            IN("Operation", "uint16"), IN("TheElements", "REF CIM_LogicalElement[]"),
            IN("InElements", "REF CIM_LogicalElement[]"), JOB]),
        ("VantorCreateMultipleTypeElementsFromStoragePool", "uint32", [d("Creates several volumes")], [
            IN("InPool", "REF CIM_StoragePool[]"), IN("ElementNames", "string[]"),
            IN("Size", "uint64[]"), IN("VantorNumberOfDeviceForEachConfig", "uint32[]"),
            IN("VantorCollections", "REF CIM_ManagedElement[]"),
            INOUT("TheElement", "REF CIM_LogicalElement"), JOB]),
        ("VantorReturnToStoragePool", "uint32", [d("Deletes volumes by a job")], [
            IN("TheElements", "REF CIM_LogicalElement[]"), JOB]),
        ("VantorBindElement", "uint32", [d("Binds an element to its pool")], [
            JOB]),
    ])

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
    ("Caption", "string", [ov("Caption")]),
    ("Name", "string", [ov("Name")]),
    ("BlockSize", "uint64", [ov("BlockSize")]),
    ("ConsumableBlocks", "uint64", [ov("ConsumableBlocks")]),
    ("StatusDescriptions", "string[]", [ov("StatusDescriptions")]),
    ("VantorWWN", "string", [d("World-wide name of the volume")]),
    ("VantorSpaceConsumed", "uint64", [d("Bytes taken from the pool")]),
    ("VantorIsComposite", "boolean", [d("Whether the volume is made of others")]),
    ("VantorIsMapped", "boolean", [d("Whether the volume is mapped to a port")]),
    ("VantorIsBound", "boolean", [d("Whether the volume is bound to its pool")]),
    ("ThinlyProvisioned", "boolean", [d("Whether space is allocated on write")]),
    ("Usage", "uint16", [d("What the volume is used for")]),
    ("Access", "uint16", [d("Read and write access")]),
    ("VantorRewindorEnabled", "boolean", [d("Whether point-in-time rewind is on")]),
    ("VantorRaidLevel", "string", [d("RAID level")]),
    ("VantorDataFormat", "string", [d("Data format")]),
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
cls("CIM_NetworkPort", "CIM_LogicalPort", [d("A port of a network")])
cls("CIM_FCPort", "CIM_NetworkPort", [d("A Fibre Channel port")])
cls("VANTOR_FrontEndFCPort", "CIM_FCPort", [VBASE, d("A front-end Fibre Channel port")], [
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
], methods=[
    ("GetAvailableExtents", "uint32", [d("The extents from which the pool could grow")], [
        IN("Goal", "REF CIM_ManagedElement"), OUT("AvailableExtents", "REF CIM_StorageExtent[]")]),
    ("GetSupportedSizeRange", "uint32", [d("The sizes of volumes the pool can make")], [
        IN("ElementType", "uint16"), IN("Goal", "REF CIM_ManagedElement"),
        OUT("MinimumVolumeSize", "uint64"), OUT("MaximumVolumeSize", "uint64"),
        OUT("VolumeSizeDivisor", "uint64")]),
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


def vendor_assoc(name, base, desc, refs, extra=None):
    cls(name, base, [ASSOC, VBASE, d(desc)],
        [(r, "REF " + t, [ov(r)]) for r, t in refs] + (extra or []) + vendor_props())


vendor_assoc("VANTOR_ComponentCS", "CIM_ComponentCS", "Storage processors of an array",
             [("GroupComponent", "VANTOR_StorageSystem"), ("PartComponent", "VANTOR_StorageProcessorSystem")])
vendor_assoc("VANTOR_SystemDevice", "CIM_SystemDevice", "Devices of an array or processor",
             [("GroupComponent", "VANTOR_ComputerSystem"), ("PartComponent", "CIM_LogicalDevice")])
vendor_assoc("VANTOR_AllocatedFromStoragePool", "CIM_AllocatedFromStoragePool",
             "Space of a volume or pool taken from a pool",
             [("Antecedent", "VANTOR_StoragePool"), ("Dependent", "CIM_LogicalElement")],
             [("VantorBoundToThinStoragePool", "boolean", [d("Whether the pool is thin")])])
vendor_assoc("VANTOR_ConcreteDependency", "CIM_ConcreteDependency",
             "Disks below a primordial pool, and the elements a pool is made of",
             [("Antecedent", "CIM_ManagedElement"), ("Dependent", "CIM_ManagedElement")])
vendor_assoc("VANTOR_ElementStatisticalData", "CIM_ElementStatisticalData",
             "Statistics of an array element",
             [("ManagedElement", "CIM_ManagedElement"), ("Stats", "VANTOR_BlockStorageStatisticalData")])

# ---------------------------------------------------------------------------
# What the session, the simulated instances and their methods build at run
# time or look up by name: jobs, capabilities and settings, services with
# their methods, masking groups, hardware identifiers, views, protocol
# endpoints, replication records, statistics manifests and the records that
# tie them together. The array's own code writes any property; only what a
# client may change (names, descriptions, labels) is writable.
# ---------------------------------------------------------------------------
def w(name, type_, text):
    return (name, type_, [d(text)])


def vp(ref_name, ref_type, ref_desc):
    return vendor_props(ref_name, ref_type, ref_desc)


def vclass(name, base, desc, props=None, methods=None, ref=None):
    ref = ref or ("VantorOwningSystem", "REF CIM_System", "The system the element belongs to")
    return cls(name, base, [VBASE, d(desc)], (props or []) + vp(*ref), methods)


def leaf(name, base, desc, props=None, methods=None, quals=None):
    return cls(name, base, [LEAF, d(desc)] + (quals or []), props or [], methods)



# Indications the session sends for elements it makes, changes and removes.
cls("CIM_Indication", quals=[INDICATION, ABSTRACT, d("Root of the indications")], props=[
    ("IndicationIdentifier", "string", [d("Identifier of the indication")]),
    ("IndicationTime", "datetime", [d("When the indication was made")]),
])
cls("CIM_InstIndication", "CIM_Indication", [INDICATION, ABSTRACT], [
    ("SourceInstance", "EMBEDDED Instance", [d("The element the indication is about")]),
    ("SourceInstanceModelPath", "string", [d("Name of that element")]),
])
cls("CIM_InstCreation", "CIM_InstIndication", [INDICATION, d("An element was made")])
cls("CIM_InstDeletion", "CIM_InstIndication", [INDICATION, d("An element was removed")])
cls("CIM_InstModification", "CIM_InstIndication", [INDICATION, d("An element changed")], [
    ("PreviousInstance", "EMBEDDED Instance", [d("The element before the change")]),
    ("PerceivedSeverity", "uint16", [d("How severe the change is")]),
])
for kind in ("InstCreation", "InstDeletion", "InstModification"):
    cls("VANTOR_" + kind, "CIM_" + kind, [INDICATION, VBASE, d("Simulated array indication")])
# The classes of the indications the object layer makes for the session:
# what the server delivers of them, it delivers as these.
for kind in ("InstCreation", "InstDeletion", "InstModification"):
    cls("TIRSA_" + kind, "CIM_" + kind, [INDICATION, d("Indication of the object layer")])

# Jobs.
cls("CIM_Job", "CIM_LogicalElement", [ABSTRACT, d("Work in progress")], [
    ("TimeSubmitted", "datetime", [d("When the job was submitted")]),
    ("ScheduledStartTime", "datetime", [d("When the job is to start")]),
    ("ElapsedTime", "datetime", [d("How long the job has run")]),
    ("JobRunTimes", "uint32", [d("How many times the job is to run")]),
    ("UntilTime", "datetime", [d("Until when the job may run")]),
    ("LocalOrUtcTime", "uint16", [d("Whether the times are local or UTC")]),
    ("Priority", "uint32", [d("Urgency of the job")]),
    ("ErrorCode", "uint16", [d("Error code of the job's failure")]),
    ("RecoveryAction", "uint16", [d("What is done when the job fails")]),
    ("DeleteOnCompletion", "boolean", [d("Whether the job is removed when it ends")]),
])
cls("CIM_ConcreteJob", "CIM_Job", [d("A job that can be read back")], [
    ("InstanceID", "string", [KEY, ov("InstanceID")]),
    ("TimeOfLastStateChange", "datetime", [d("When the job's state last changed")]),
    ("TimeBeforeRemoval", "datetime", [d("How long the job is kept after it ends")]),
])
cls("QX_ConcreteJob", "CIM_ConcreteJob", [LEAF, d("A job of a simulated array")], [
    w("ErrorDescription", "string", "Failure text, or data for the completion"),
    w("PercentComplete", "uint16", "How far the job is"),
    w("JobState", "uint16", "4 while the job runs, then 7 when it completed or 10 when it failed"),
    w("VantorReadCounter", "sint64", "Held only by jobs an earlier release stored; the array no longer counts reads"),
    ("DeleteOnCompletion", "boolean", [ov("DeleteOnCompletion"),
                                       d("True: the array removes a job that is over by itself, "
                                         "its TimeBeforeRemoval after its end")]),
    ("TimeBeforeRemoval", "datetime", [ov("TimeBeforeRemoval"),
                                       d("How long the array keeps a job after its end (TimeOfLastStateChange) "
                                         "before it removes it: job_time_before_removal_sec, five minutes as "
                                         "shipped")]),
    w("Notify", "string", "The operation the completion carries out"),
    w("Owner", "string", "Class and name of the owning system"),
    w("StartTime", "datetime", "When the job started"),
    w("JobStatus", "string", "Number of volumes the job makes or deletes"),
    w("Status", "string", "How the job ended"),
    w("OtherRecoveryAction", "string", "Size in bytes of each volume"),
    w("ElementNames", "string[]", "Names of the volumes to make"),
    w("MethodName", "string", "Storage group that receives the new volumes"),
])

# Capabilities and settings.
cls("CIM_Capabilities", "CIM_ManagedElement", [ABSTRACT, d("What an element can do")], [
    ("InstanceID", "string", [KEY, ov("InstanceID")]),
])
cls("CIM_StorageConfigurationCapabilities", "CIM_Capabilities", [d("What can be configured")], [
    w("SupportedStorageElementTypes", "uint16[]", "Kinds of elements that can be made"),
    w("SupportedStorageElementFeatures", "uint16[]", "Features of the elements"),
    w("SupportedCopyTypes", "uint16[]", "Kinds of copies that can be made"),
    w("ThinProvisionedClientSettableReserve", "boolean", "Whether a client may set the reserve"),
    ("SupportedAsynchronousActions", "uint16[]", [d("Actions that run as jobs")]),
    ("SupportedSynchronousActions", "uint16[]", [d("Actions that finish at once")]),
])
vclass("VANTOR_StorageConfigurationCapabilities", "CIM_StorageConfigurationCapabilities",
       "Configuration capabilities of an array")
cls("CIM_StorageCapabilities", "CIM_Capabilities", [d("Capabilities of storage")])
vclass("VANTOR_StoragePoolCapabilities", "CIM_StorageCapabilities", "What a pool can make", [
    ("VantorPoolID", "string", [d("The pool these capabilities belong to")]),
], [("CreateSetting", "uint32", [d("Makes a pool setting")], [
    IN("SettingType", "uint16"), OUT("NewSetting", "REF CIM_SettingData")])])
cls("CIM_ReplicationServiceCapabilities", "CIM_Capabilities", [d("What a replication service can do")], [
    ("SupportedReplicationTypes", "uint16[]", [d("Kinds of replicas")]),
    ("SupportedAsynchronousActions", "uint16[]", [d("Actions that run as jobs")]),
    ("SupportedSynchronousActions", "uint16[]", [d("Actions that finish in the call")]),
], [
    ("GetDefaultReplicationSettingData", "uint32", [d("The default replication settings")], [
        IN("ReplicationType", "uint16"), OUT("DefaultInstance", "REF CIM_SettingData")]),
    ("GetSupportedOperations", "uint32", [d("The operations a replica allows")], [
        IN("ReplicationType", "uint16"), OUT("SupportedOperations", "uint16[]")]),
])
vclass("VANTOR_ReplicationServiceCapabilities", "CIM_ReplicationServiceCapabilities",
       "Replication capabilities of an array")
cls("CIM_GroupMaskingMappingCapabilities", "CIM_Capabilities", [d("What a group masking service can do")], [
    ("SupportedFeatures", "uint16[]", [d("Kinds of groups and what a view needs")]),
    ("SupportedInitiatorGroupFeatures", "uint16[]", [d("What initiator groups allow")]),
    ("SupportedTargetGroupFeatures", "uint16[]", [d("What target groups allow")]),
    ("SupportedDeviceGroupFeatures", "uint16[]", [d("What device groups allow")]),
    ("SupportedAsynchronousActions", "uint16[]", [d("Actions that run as jobs")]),
    ("SupportedSynchronousActions", "uint16[]", [d("Actions that finish in the call")]),
])
vclass("VANTOR_GroupMaskingMappingCapabilities", "CIM_GroupMaskingMappingCapabilities",
       "Group masking capabilities of an array")
vclass("VANTOR_StorageTierCapabilities", "CIM_Capabilities", "Tiering capabilities of an array", [
    ("SupportedTierFeatures", "uint16[]", [d("Tiering features")]),
])
cls("CIM_SettingData", "CIM_ManagedElement", [d("Settings of an element")], [
    ("InstanceID", "string", [KEY, ov("InstanceID")]),
])
cls("CIM_StorageSetting", "CIM_SettingData", [d("Settings of storage")], [
    w("ThinProvisionedPoolType", "uint16", "Kind of thin pool"),
    w("InitialStorageTierMethodology", "uint16", "How data is first placed on tiers"),
    w("ExtentStripeLength", "uint16", "Stripe length"),
])
vclass("VANTOR_StoragePoolSetting", "CIM_StorageSetting", "A setting of a pool", [
    w("VantorUniqueID", "string", "Time stamp that makes the setting unique"),
    w("VantorRaidLevel", "string", "RAID levels"),
    w("VantorStorageSettingType", "uint16", "Kind of setting"),
    w("VantorPottedSetting", "boolean", "Whether the setting is predefined"),
    w("VantorRaidGroupLUN", "boolean", "Whether the setting makes RAID group LUNs"),
    w("VantorApproxAverageResponseTime", "real32", "Expected response time in milliseconds"),
    w("VantorFastSetting", "string", "Service level, workload and pool"),
    w("VantorSLO", "string", "Service level"),
    w("VantorWorkload", "string", "Workload"),
])
cls("QX_ReplicationSettingData", "CIM_SettingData", [LEAF, d("Default replication settings")], [
    w("VantorConsistencyExempt", "boolean", "Whether the element is exempt from consistency"),
    w("ConsistencyExempt", "boolean", "Whether the element is exempt from consistency"),
])
vclass("VANTOR_SynchronizationAspect", "CIM_SettingData", "A point-in-time copy of a volume")
vclass("VANTOR_TierSettingData", "CIM_SettingData", "Settings of a storage tier", [
    ("VantorTierName", "string", [d("Name of the tier")]),
])
cls("CIM_TierPolicyRule", "CIM_ManagedElement", [d("Placement of data on tiers")], [
    ("SystemCreationClassName", "string", [KEY]), ("SystemName", "string", [KEY]),
    ("CreationClassName", "string", [KEY]), ("PolicyRuleName", "string", [KEY]),
])
vclass("VANTOR_TierPolicyRule", "CIM_TierPolicyRule", "A tier policy of an array", [
    ("VantorMaxPercentAllocated", "uint16[]", [d("Share of each tier")]),
])

# Services.
cls("CIM_ControllerConfigurationService", "CIM_Service", [d("Masking and mapping")])
vclass("VANTOR_ControllerConfigurationService", "CIM_ControllerConfigurationService",
       "Masking and mapping of an array")
MEMBERS = [IN("MaskingGroup", "REF CIM_ManagedElement"), IN("Members", "REF CIM_ManagedElement[]"),
           IN("ReplicationGroup", "REF CIM_ManagedElement"), JOB]
cls("CIM_GroupMaskingMappingService", "CIM_Service", [d("Masking and mapping by groups")])
vclass("VANTOR_GroupMaskingMappingService", "CIM_GroupMaskingMappingService",
       "Masking and mapping of an array by groups")
cls("CIM_ElementCompositionService", "CIM_Service", [d("Composes elements of others")])
vclass("VANTOR_ElementCompositionService", "CIM_ElementCompositionService",
       "Composite volumes of an array", methods=[
           ("CreateOrModifyCompositeElement", "uint32", [d("Makes a composite volume")], [
               IN("Size", "uint64"), IN("InElements", "REF CIM_LogicalElement[]"),
               IN("VantorInPools", "REF CIM_StoragePool[]"), IN("VantorNumberOfDevices", "uint32"),
               JOB]),
           ("GetCompositeElements", "uint32", [d("The parts of a composite volume")], [
               IN("TheElement", "REF CIM_LogicalElement"),
               OUT("OutElements", "REF CIM_LogicalElement[]")]),
       ])
cls("CIM_ReplicationService", "CIM_Service", [d("Makes and manages replicas")], methods=[
    ("GetReplicationRelationshipInstances", "uint32", [d("The synchronizations of the array")], [
        IN("CopyState", "uint16"), IN("Locality", "uint16"), IN("SyncType", "uint16"),
        IN("Mode", "uint16"), IN("Type", "uint16"),
        OUT("Synchronizations", "REF CIM_Synchronized[]")]),
    ("CreateGroupReplicaFromElementSynchronizations", "uint32", [d("Groups element replicas")], [
        IN("SourceGroup", "REF CIM_ManagedElement"), IN("TargetGroup", "REF CIM_ManagedElement"),
        IN("ElementSynchronizations", "REF CIM_Synchronized[]"),
        OUT("GroupSynchronization", "REF CIM_Synchronized")]),
    ("CreateElementReplica", "uint32", [d("Makes a replica of a volume")], [
        IN("ElementName", "string"), IN("SyncType", "uint16"), IN("Mode", "uint16"),
        IN("ConnectivityCollection", "REF CIM_ManagedElement"),
        IN("SourceElement", "REF CIM_LogicalElement"), INOUT("TargetElement", "REF CIM_LogicalElement"),
        IN("TargetPool", "REF CIM_StoragePool"), IN("ReplicationSettingData", "string"),
        IN("WaitForCopyState", "uint16"),
        JOB, OUT("Synchronization", "REF CIM_Synchronized")]),
    ("CreateListReplica", "uint32", [d("Makes replicas of several volumes")], [
        IN("SyncType", "uint16"), IN("Mode", "uint16"),
        IN("ConnectivityCollection", "REF CIM_ManagedElement"),
        IN("SourceElements", "REF CIM_LogicalElement[]"),
        INOUT("TargetElements", "REF CIM_LogicalElement[]"),
        JOB, OUT("Synchronizations", "REF CIM_Synchronized[]")]),
    ("GetReplicationRelationships", "uint32", [d("The synchronizations by locality")], [
        IN("Type", "uint16"), IN("Locality", "uint16"),
        OUT("Synchronizations", "REF CIM_Synchronized[]")]),
    ("CreateGroup", "uint32", [d("Makes a remote-replication group")], [
        IN("GroupName", "string"), IN("Members", "REF CIM_ManagedElement[]"),
        OUT("ReplicationGroup", "REF CIM_ManagedElement")]),
    ("DeleteGroup", "uint32", [d("Removes a remote-replication group")], [
        IN("ReplicationGroup", "REF CIM_ManagedElement"), JOB]),
    ("CreateGroupReplica", "uint32", [d("Makes replicas of a group")], [
        IN("Mode", "uint16"), IN("SyncType", "uint16"),
        IN("ConnectivityCollection", "REF CIM_ManagedElement"),
        IN("SourceGroup", "REF CIM_ManagedElement"), INOUT("TargetGroup", "REF CIM_ManagedElement"),
        JOB, OUT("Synchronization", "REF CIM_Synchronized")]),
    ("AddMembers", "uint32", [d("Adds members to a group")], MEMBERS),
    ("RemoveMembers", "uint32", [d("Removes members from a group")], MEMBERS),
    ("ModifyReplicaSynchronization", "uint32", [d("Changes the state of a replica")], [
        IN("Operation", "uint16"), IN("Synchronization", "REF CIM_Synchronized"),
        IN("SyncPair", "REF CIM_Synchronized[]"), JOB, OUT("SettingsState", "REF CIM_ManagedElement")]),
    ("ModifyListSynchronization", "uint32", [d("Changes the state of several replicas")], [
        IN("Operation", "uint16"), IN("Synchronization", "REF CIM_Synchronized[]"), JOB]),
    ("ModifySettingsDefineState", "uint32", [d("Changes a point-in-time copy")], [
        IN("Operation", "uint16"), IN("SettingsState", "REF CIM_ManagedElement"),
        IN("TargetElement", "REF CIM_LogicalElement"), JOB]),
    ("CreateSynchronizationAspect", "uint32", [d("Makes a point-in-time copy")], [
        IN("SourceElement", "REF CIM_LogicalElement"), IN("Name", "string"),
        OUT("SettingsState", "REF CIM_ManagedElement"), JOB]),
])
vclass("VANTOR_ReplicationService", "CIM_ReplicationService", "Replication of an array")
cls("CIM_StorageHardwareIDManagementService", "CIM_Service", [d("Manages host identifiers")])
vclass("VANTOR_StorageHardwareIDManagementService", "CIM_StorageHardwareIDManagementService",
       "Host identifiers of an array", methods=[
           ("CreateStorageHardwareID", "uint32", [d("Registers a host port")], [
               IN("ElementName", "string"), IN("StorageID", "string"), IN("IDType", "uint16"),
               IN("VantorNodeID", "string"), IN("VantorHostName", "string"),
               OUT("HardwareID", "REF CIM_StorageHardwareID")]),
           ("DeleteStorageHardwareID", "uint32", [d("Forgets a host port")], [
               IN("HardwareID", "REF CIM_StorageHardwareID")]),
           ("VantorManuallyRegisterHostInitiators", "uint32", [d("Registers a host's ports")], [
               IN("Hostname", "string"), IN("TargetEndpoints", "REF CIM_ProtocolEndpoint[]"),
               IN("UnRegisteredStorageIDs", "string[]"), IN("UnRegisteredNodeIDs", "string[]")]),
       ])
cls("CIM_BlockStatisticsService", "CIM_Service", [d("Block statistics of a system")], methods=[
    ("GetStatisticsCollection", "uint32", [d("Statistics of the elements a collection names")], [
        IN("ElementTypes", "uint16[]"),
        IN("ManifestCollection", "REF CIM_BlockStatisticsManifestCollection"),
        IN("StatisticsFormat", "uint16"), OUT("Statistics", "string[]")]),
    ("CreateManifestCollection", "uint32", [d("Makes a manifest collection")], [
        IN("ElementName", "string"),
        OUT("ManifestCollection", "REF CIM_BlockStatisticsManifestCollection")]),
    ("AddOrModifyManifest", "uint32", [d("Adds a manifest to a collection")], [
        IN("ManifestCollection", "REF CIM_BlockStatisticsManifestCollection"),
        IN("ElementType", "uint16"), IN("ElementName", "string"), IN("StatisticsList", "string[]"),
        OUT("Manifest", "REF CIM_BlockStatisticsManifest")]),
    ("RemoveManifests", "uint32", [d("Removes manifests from a collection")], [
        IN("ManifestCollection", "REF CIM_BlockStatisticsManifestCollection"),
        IN("Manifests", "REF CIM_BlockStatisticsManifest[]")]),
])
vclass("VANTOR_BlockStatisticsService", "CIM_BlockStatisticsService", "Block statistics of an array")
vclass("VANTOR_TierPolicyService", "CIM_Service", "Tier policies of an array", methods=[
    ("ModifyStorageTierPolicyRule", "uint32", [d("Ties or unties a policy and an element")], [
        IN("PolicyRule", "REF CIM_TierPolicyRule"), IN("Operation", "uint16"),
        IN("InElements", "REF CIM_ManagedElement[]")]),
])
vclass("VANTOR_SystemRegistrationService", "CIM_Service", "Registration of an array", methods=[
    ("VantorRefreshSystem", "uint32", [d("Reads the array's configuration again")], [JOB]),
])
cls("CIM_PrivilegeManagementService", "CIM_Service", [d("Grants access")])
vclass("VANTOR_PrivilegeManagementService", "CIM_PrivilegeManagementService", "Access to an array")

# Identities and privileges of hosts.
cls("CIM_StorageHardwareID", "CIM_ManagedElement", [d("Identifier of a host port")], [
    ("InstanceID", "string", [KEY, ov("InstanceID")]),
    w("StorageID", "string", "World-wide name or iSCSI name of the port"),
    ("IDType", "uint16", [d("Kind of identifier")]),
])
cls("QX_StorageHardwareID", "CIM_StorageHardwareID", [LEAF, d("A host port known to an array")], [
    w("VantorHostName", "string", "The host of the port"),
])
cls("CIM_Privilege", "CIM_ManagedElement", [d("Access granted")], [
    ("InstanceID", "string", [KEY, ov("InstanceID")]),
])
vclass("VANTOR_Privilege", "CIM_Privilege", "Access of a host initiator", [
    w("VantorInitiatorType", "uint16", "Kind of initiator"),
    w("VantorFailoverMode", "uint16", "Failover mode of the initiator"),
    w("VantorHostName", "string", "The host of the initiator"),
])

# Collections: masking and replication groups, statistics collections.
cls("CIM_Collection", "CIM_ManagedElement", [ABSTRACT, d("A set of elements")])
cls("CIM_SystemSpecificCollection", "CIM_Collection", [d("A set of elements of one system")], [
    ("InstanceID", "string", [KEY, ov("InstanceID")]),
])
cls("CIM_MaskingGroup", "CIM_SystemSpecificCollection", [d("A masking group")], [
    w("DeleteWhenBecomesUnassociated", "boolean", "Whether the group goes with its last view"),
])
GROUP_PROPS = [
    w("VantorMaximumBandwidth", "uint32", "Bandwidth limit"),
    w("VantorMaximumIO", "uint32", "Operations limit"),
    w("VantorAssociatedToView", "boolean", "Whether a view uses the group"),
    w("VantorSLO", "string", "Service level"),
    w("VantorSRP", "string", "Storage resource pool"),
    w("VantorWorkload", "string", "Workload"),
    w("VantorFastSetting", "string", "Service level, workload and pool"),
]
for kind, what in (("Device", "volumes"), ("Target", "target ports"), ("Initiator", "host ports")):
    cls("CIM_%sMaskingGroup" % kind, "CIM_MaskingGroup", [d("A group of " + what)])
    cls("QX_%sMaskingGroup" % kind, "CIM_%sMaskingGroup" % kind,
        [LEAF, d("A masking group of %s of an array" % what)], GROUP_PROPS)
cls("CIM_ReplicationGroup", "CIM_SystemSpecificCollection", [d("Volumes replicated together")])
cls("QX_ReplicationGroup", "CIM_ReplicationGroup", [LEAF, d("A replication group of an array")])
cls("CIM_ConnectivityCollection", "CIM_SystemSpecificCollection", [d("Elements that reach each other")], [
    w("ConnectivityStatus", "uint16", "Whether the elements reach each other"),
])
vclass("VANTOR_RemoteReplicationCollection", "CIM_ConnectivityCollection",
       "A remote-replication link of two arrays", [w("Active", "boolean", "Whether the link is used")])
cls("CIM_StatisticsCollection", "CIM_SystemSpecificCollection", [d("Statistics of a system")], [
    ("SampleInterval", "datetime", [d("Interval of the samples")]),
    w("TimeLastSampled", "datetime", "When the statistics were last sampled"),
])
cls("CIM_QueryStatisticsCollection", "CIM_StatisticsCollection", [d("Statistics to query")])
vclass("VANTOR_QueryStatisticsCollection", "CIM_QueryStatisticsCollection",
       "Statistics collection of an array")
cls("CIM_BlockStatisticsManifestCollection", "CIM_SystemSpecificCollection",
    [d("Which statistics a client wants")], [
        ("CreationClassName", "string", [KEY]),
        w("IsDefault", "boolean", "Whether this is the array's own collection"),
        w("TimeLastSampled", "datetime", "When the collection was made"),
    ])
vclass("VANTOR_ManifestCollection", "CIM_BlockStatisticsManifestCollection",
       "Manifest collection of an array")
STAT_ITEMS = ["StartStatisticTime", "StatisticTime"] + STAT_PROPS + [
    "VantorCollectionTimeDir", "VantorIdleTimeDir", "VantorPercentBusyTime"]
cls("CIM_BlockStatisticsManifest", "CIM_ManagedElement", [d("Which statistics of a kind of element")], [
    ("InstanceID", "string", [KEY, ov("InstanceID")]),
    w("ElementType", "uint16", "Kind of element"),
    w("CSVSequence", "string[]", "Order of the values in a record"),
] + [w("Include" + p, "boolean", "Whether " + p + " is reported") for p in STAT_ITEMS])
vclass("VANTOR_BlockManifest", "CIM_BlockStatisticsManifest", "A manifest of an array", [
    w("VantorArrayID", "string", "The array the manifest is for"),
    w("VantorCollectionId", "string", "Number of the collection"),
])

# Protocol endpoints, ports, disks and physical packages.
cls("CIM_ServiceAccessPoint", "CIM_EnabledLogicalElement", [ABSTRACT, d("A way to reach a service")],
    SCOPED_KEYS + [("Name", "string", [KEY, ov("Name")])])
cls("CIM_ProtocolEndpoint", "CIM_ServiceAccessPoint", [d("A communication point")], [
    ("ProtocolIFType", "uint16", [d("Protocol of the endpoint")]),
    ("NameFormat", "string", [d("How the name was made")]),
])
cls("CIM_SCSIProtocolEndpoint", "CIM_ProtocolEndpoint", [d("A SCSI endpoint")], [
    ("Role", "uint16", [d("Initiator or target")]),
    w("ConnectionType", "uint16", "Transport of the endpoint"),
])
vclass("VANTOR_FCSCSIProtocolEndpoint", "CIM_SCSIProtocolEndpoint", "A SCSI endpoint of an array port")
cls("CIM_iSCSIProtocolEndpoint", "CIM_SCSIProtocolEndpoint", [d("An iSCSI endpoint")])
vclass("VANTOR_iSCSIProtocolEndpoint", "CIM_iSCSIProtocolEndpoint", "An iSCSI endpoint of an array port")
cls("CIM_TCPProtocolEndpoint", "CIM_ProtocolEndpoint", [d("A TCP endpoint")], [
    w("PortNumber", "uint32", "TCP port"),
])
# Written "EndPoint" where the session builds one; class names compare
# without regard to case, and the associator rules test for "Endpoint".
vclass("VANTOR_TCPProtocolEndpoint", "CIM_TCPProtocolEndpoint", "A TCP endpoint of an array port")
cls("CIM_IPProtocolEndpoint", "CIM_ProtocolEndpoint", [d("An IP endpoint")], [
    w("IPv4Address", "string", "IPv4 address"),
])
vclass("VANTOR_IPProtocolEndpoint", "CIM_IPProtocolEndpoint", "An IP endpoint of an array port")
PORT_PROPS = [
    w("PermanentAddress", "string", "World-wide port name or MAC address"),
    w("LinkTechnology", "uint16", "Link technology"),
    w("VantorPortName", "string", "Port name within the array"),
    w("VantorPortAttributes", "uint16[]", "Port attributes"),
]
cls("CIM_EthernetPort", "CIM_NetworkPort", [d("An Ethernet port")])
vclass("VANTOR_FrontEndEthernetPort", "CIM_EthernetPort", "A front-end Ethernet port", PORT_PROPS)
vclass("VANTOR_BackEndFCPort", "CIM_LogicalPort", "A back-end Fibre Channel port", PORT_PROPS)
cls("CIM_MediaAccessDevice", "CIM_LogicalDevice", [ABSTRACT, d("A device that reads media")])
cls("CIM_DiskDrive", "CIM_MediaAccessDevice", [d("A disk drive")], [
    w("DiskType", "uint16", "Kind of disk"),
    w("InterConnectType", "uint16", "How the disk is attached"),
])
vclass("VANTOR_DiskDrive", "CIM_DiskDrive", "A disk drive of an array")
cls("CIM_PhysicalElement", "CIM_ManagedSystemElement", [ABSTRACT, d("Something that can be touched")], [
    ("CreationClassName", "string", [KEY]), ("Tag", "string", [KEY]),
    ("Manufacturer", "string", [d("Maker")]), ("Model", "string", [d("Model name")]),
    ("SerialNumber", "string", [d("Serial number")]),
])
cls("CIM_PhysicalPackage", "CIM_PhysicalElement", [d("A package of parts")])
cls("CIM_Chassis", "CIM_PhysicalPackage", [d("A chassis")], [
    ("ChassisPackageType", "uint16", [d("Kind of chassis")]),
])
vclass("VANTOR_ArrayChassis", "CIM_Chassis", "The chassis of an array")

# The switch port and its statistics, which statistics randomisation
# tells apart from the arrays' elements.
cls("Brocade_SwitchFCPort", "CIM_LogicalPort", [d("A Fibre Channel port of a switch")])
cls("Brocade_SwitchFCPortStats", "CIM_StatisticalData", [d("Statistics of a switch port")])

# Pools the session makes, and their kinds.
cls("VANTOR_ConcreteStoragePool", "VANTOR_StoragePool", [VBASE, d("A pool that volumes come from")])
cls("VANTOR_VirtualProvisioningPool", "VANTOR_ConcreteStoragePool", [VBASE, d("A thin pool")])

# Masking views and volume views.
cls("CIM_ProtocolController", "CIM_LogicalDevice", [ABSTRACT, d("Controls access to units")], [
    w("MaxUnitsControlled", "uint32", "Most units the controller exposes"),
])
cls("CIM_SCSIProtocolController", "CIM_ProtocolController", [d("Controls access to SCSI units")])
vclass("VANTOR_SCSIProtocolController", "CIM_SCSIProtocolController", "A masking view of an array", [
    w("VantorAdapterRole", "string", "Role of the view"),
])
vclass("VANTOR_iSCSINode", "CIM_SCSIProtocolController", "An iSCSI node of an array port", [
    w("NameFormat", "uint16", "How the name was made"),
])
cls("CIM_VolumeView", "CIM_LogicalElement", [d("A volume with its pool")], [
    ("SPInstanceID", "string", [KEY]), ("SVDeviceID", "string", [KEY]),
    ("SVSystemName", "string", [KEY]), ("SVCreationClassName", "string", [KEY]),
    ("SVSystemCreationClassName", "string", [KEY]), ("SPCreationClassName", "string", [KEY]),
    w("SPPoolID", "string", "Name of the pool"),
    w("AFSPSpaceConsumed", "uint64", "Bytes taken from the pool"),
    w("SVConsumableBlocks", "uint64", "Blocks of the volume"),
    w("SVBlockSize", "uint64", "Bytes per block of the volume"),
    w("SSElementName", "string", "Name of the volume's setting"),
    w("SVName", "string", "Name of the volume"),
    w("SVElementName", "string", "Element name of the volume"),
    w("SVUsage", "uint16", "Use of the volume"),
])
vclass("VANTOR_VolumeView", "CIM_VolumeView", "A volume of an array with its pool", [
    w("VantorSpaceConsumed", "uint64", "Bytes taken from the pool"),
    w("VantorSPRemainingManagedSpace", "uint64", "Bytes left in the pool"),
    w("VantorSPRemainingRawCapacity", "uint64", "Raw bytes left in the pool"),
    w("VantorSVMetaDataSubscribedCapacity", "uint64", "Bytes promised by the pool"),
    w("VantorDiskDriveType", "string", "Kind of disks below the pool"),
    w("VantorSPTotalManagedSpace", "uint64", "Bytes of the pool"),
    w("VantorSPTotalRawCapacity", "uint64", "Raw bytes of the pool"),
    w("VantorSVRewindorEnabled", "boolean", "Whether point-in-time rewind is on"),
    w("VantorSVIsComposite", "boolean", "Whether the volume is made of others"),
    w("VantorSVIsMapped", "boolean", "Whether the volume is mapped"),
    w("VantorSVIsBound", "boolean", "Whether the volume is bound"),
    w("VantorSVThinlyProvisioned", "boolean", "Whether the volume is thin"),
    w("VantorSVDataFormat", "string", "Data format of the volume"),
    w("VantorRaidLevel", "string", "RAID level"),
    w("VantorSVWWN", "string", "World-wide name of the volume"),
])

# Where a related-instance list is kept across restarts, and profiles.
vclass("VANTOR_Location", "CIM_ManagedElement", "A list of elements kept in the instance cache", [
    ("PhysicalPosition", "string", [KEY]),
    w("Name", "string", "Names of the members, each followed by a blank"),
])
cls("CIM_RegisteredProfile", "CIM_ManagedElement", [d("A management profile")], [
    ("InstanceID", "string", [KEY, ov("InstanceID")]),
    ("RegisteredOrganization", "uint16", [d("Who defined the profile")]),
    ("RegisteredName", "string", [d("Name of the profile")]),
    ("RegisteredVersion", "string", [d("Version of the profile")]),
    ("AdvertiseTypes", "uint16[]", [d("How the profile is advertised")]),
])
cls("QX_RegisteredProfile", "CIM_RegisteredProfile", [LEAF, d("A profile the arrays implement")])
cls("CIM_RegisteredSubProfile", "CIM_RegisteredProfile", [d("A subprofile of a management profile")])
cls("QX_RegisteredSubProfile", "CIM_RegisteredSubProfile", [LEAF, d("A subprofile the arrays implement")])
cls("CIM_SoftwareIdentity", "CIM_LogicalElement", [d("A piece of software")], [
    ("InstanceID", "string", [KEY, ov("InstanceID")]),
    w("MajorVersion", "uint16", "Major version"),
    w("MinorVersion", "uint16", "Minor version"),
    w("RevisionNumber", "uint16", "Revision"),
    w("VersionString", "string", "Version text"),
    ("Manufacturer", "string", [d("Maker")]),
])
cls("QX_SoftwareIdentity", "CIM_SoftwareIdentity", [LEAF, d("Software of the simulated arrays")])

# Associations of these elements.
cls("CIM_Synchronized", quals=[ASSOC, d("One element is a copy of another")], props=[
    ("SystemElement", "REF CIM_ManagedElement", [KEY]),
    ("SyncedElement", "REF CIM_ManagedElement", [KEY]),
])
SYNC_STATE = [
    w("CopyState", "uint16", "State of the copy"),
    w("SyncType", "uint16", "Kind of synchronization"),
    w("Mode", "uint16", "Synchronous or asynchronous"),
    w("VantorCopyStateDesc", "string", "State of the copy as text"),
    w("VantorCopyState", "uint32", "State of the copy"),
]
cls("CIM_StorageSynchronized", "CIM_Synchronized", [ASSOC, d("A volume and its replica")], [
    w("ReplicaType", "uint16", "Kind of replica"),
    w("SyncState", "uint16", "Synchronization state"),
    w("CopyType", "uint16", "Kind of copy"),
    w("PercentSynced", "uint16", "How far the copy is"),
] + SYNC_STATE)
cls("QX_StorageSynchronized_SV_SV", "CIM_StorageSynchronized", [ASSOC, LEAF, d("A volume replica")])
cls("CIM_GroupSynchronized", "CIM_Synchronized", [ASSOC, d("A group and its replica")], SYNC_STATE)
cls("QX_GroupSynchronized_RG_RG", "CIM_GroupSynchronized", [ASSOC, LEAF, d("A group replica")])
cls("CIM_SettingsDefineState", quals=[ASSOC, d("The state a setting defines")], props=[
    ("ManagedElement", "REF CIM_ManagedElement", [KEY]),
    ("SettingData", "REF CIM_SettingData", [KEY]),
])
cls("CIM_MemberOfCollection", quals=[ASSOC, d("A member of a collection")], props=[
    ("Collection", "REF CIM_Collection", [KEY]),
    ("Member", "REF CIM_ManagedElement", [KEY]),
])
cls("CIM_HostedDependency", "CIM_Dependency", [ASSOC, d("One element is hosted by another")])
cls("CIM_HostedService", "CIM_HostedDependency", [ASSOC, d("A service of a system")], [
    ("Antecedent", "REF CIM_System", [ov("Antecedent")]),
    ("Dependent", "REF CIM_Service", [ov("Dependent")]),
])
cls("CIM_HostedStoragePool", "CIM_SystemComponent", [ASSOC, d("A pool of a system")], [
    ("GroupComponent", "REF CIM_System", [ov("GroupComponent"), ("Max", ["1"]), ("Min", ["1"])]),
    ("PartComponent", "REF CIM_StoragePool", [ov("PartComponent")]),
])
cls("CIM_MediaPresent", "CIM_Dependency", [ASSOC, d("The storage of a media access device")], [
    ("Antecedent", "REF CIM_MediaAccessDevice", [ov("Antecedent")]),
    ("Dependent", "REF CIM_StorageExtent", [ov("Dependent")]),
])
cls("CIM_ReferencedProfile", "CIM_Dependency", [ASSOC, d("A profile and a profile it names")], [
    ("Antecedent", "REF CIM_RegisteredProfile", [ov("Antecedent")]),
    ("Dependent", "REF CIM_RegisteredProfile", [ov("Dependent")]),
])
cls("CIM_SubProfileRequiresProfile", "CIM_ReferencedProfile", [ASSOC, d("A subprofile and its profile")], [
    ("Antecedent", "REF CIM_RegisteredProfile", [ov("Antecedent")]),
    ("Dependent", "REF CIM_RegisteredSubProfile", [ov("Dependent")]),
])
cls("CIM_HostedAccessPoint", "CIM_HostedDependency", [ASSOC, d("An access point of a system")], [
    ("Antecedent", "REF CIM_System", [ov("Antecedent")]),
    ("Dependent", "REF CIM_ServiceAccessPoint", [ov("Dependent")]),
])
cls("CIM_DeviceSAPImplementation", "CIM_Dependency", [ASSOC, d("The device behind an access point")], [
    ("Antecedent", "REF CIM_LogicalDevice", [ov("Antecedent")]),
    ("Dependent", "REF CIM_ServiceAccessPoint", [ov("Dependent")]),
])
cls("CIM_SystemPackaging", "CIM_Dependency", [ASSOC, d("The package of a system")], [
    ("Antecedent", "REF CIM_PhysicalElement", [ov("Antecedent")]),
    ("Dependent", "REF CIM_System", [ov("Dependent")]),
])
cls("CIM_ElementCapabilities", quals=[ASSOC, d("The capabilities of an element")], props=[
    ("ManagedElement", "REF CIM_ManagedElement", [KEY]),
    ("Capabilities", "REF CIM_Capabilities", [KEY]),
])
cls("CIM_ElementConformsToProfile", quals=[ASSOC, d("An element implements a profile")], props=[
    ("ConformantStandard", "REF CIM_RegisteredProfile", [KEY]),
    ("ManagedElement", "REF CIM_ManagedElement", [KEY]),
])
cls("CIM_ElementSoftwareIdentity", "CIM_Dependency", [ASSOC, d("The software of an element")], [
    ("Antecedent", "REF CIM_SoftwareIdentity", [ov("Antecedent")]),
    ("Dependent", "REF CIM_ManagedElement", [ov("Dependent")]),
])
cls("CIM_AllocatedFromStoragePoolView", "CIM_Dependency", [ASSOC, d("A volume view taken from a pool")], [
    ("Antecedent", "REF CIM_StoragePool", [ov("Antecedent")]),
    ("Dependent", "REF CIM_VolumeView", [ov("Dependent")]),
])
cls("CIM_BaseInstance", "CIM_Dependency", [ASSOC, d("A view and the element it shows")])
cls("CIM_ProtocolControllerForUnit", "CIM_Dependency", [ASSOC, d("A unit a controller exposes")], [
    ("Antecedent", "REF CIM_ProtocolController", [ov("Antecedent")]),
    ("Dependent", "REF CIM_LogicalDevice", [ov("Dependent")]),
    w("DeviceNumber", "string", "Unit number"),
])
cls("CIM_ServiceAffectsElement", quals=[ASSOC, d("An element a service changes")], props=[
    ("AffectedElement", "REF CIM_ManagedElement", [KEY]),
    ("AffectingElement", "REF CIM_Service", [KEY]),
])
for kind in ("Initiator", "Target", "Device"):
    cls("CIM_Associated%sMaskingGroup" % kind, "CIM_Dependency",
        [ASSOC, d("The %s group of a view" % kind.lower())], [
            ("Antecedent", "REF CIM_%sMaskingGroup" % kind, [ov("Antecedent")]),
            ("Dependent", "REF CIM_ProtocolController", [ov("Dependent")]),
        ])
cls("CIM_PolicySetAppliesToElement", quals=[ASSOC, d("A policy and an element it applies to")], props=[
    ("PolicySet", "REF CIM_ManagedElement", [KEY]),
    ("ManagedElement", "REF CIM_ManagedElement", [KEY]),
])
cls("CIM_AssociatedTierPolicy", "CIM_Dependency", [ASSOC, d("A tier policy and what it places")], [
    w("MaxPercentAllocated", "uint16", "Share the policy may allocate"),
])
cls("CIM_ConcreteComponent", "CIM_Component", [ASSOC, d("A part of a concrete element")])
cls("CIM_AssociatedComponentExtent", "CIM_Component", [ASSOC, d("An extent a pool is made of")], [
    ("GroupComponent", "REF CIM_StoragePool", [ov("GroupComponent")]),
    ("PartComponent", "REF CIM_StorageExtent", [ov("PartComponent")]),
])
cls("CIM_AssociatedRemainingExtent", "CIM_Component", [ASSOC, d("Free space of a pool")], [
    ("GroupComponent", "REF CIM_StoragePool", [ov("GroupComponent")]),
    ("PartComponent", "REF CIM_StorageExtent", [ov("PartComponent")]),
])

vendor_assoc("VANTOR_MemberOfCollection", "CIM_MemberOfCollection", "A member of a group or collection",
             [("Collection", "CIM_Collection"), ("Member", "CIM_ManagedElement")])
# Run-time associations of the session: a device group's volumes in order,
# and the elements a job made or changed.
cls("CIM_OrderedMemberOfCollection", "CIM_MemberOfCollection", [ASSOC, d("A member in its place")], [
    ("AssignedSequence", "uint64", [d("Where the member stands")]),
])
vendor_assoc("VANTOR_OrderedMemberOfCollection", "CIM_OrderedMemberOfCollection",
             "A volume of a device masking group",
             [("Collection", "CIM_Collection"), ("Member", "CIM_ManagedElement")])
cls("CIM_AffectedJobElement", quals=[ASSOC, d("An element a job made or changed")], props=[
    ("AffectedElement", "REF CIM_ManagedElement", [KEY]),
    ("AffectingElement", "REF CIM_Job", [KEY]),
    ("ElementEffects", "uint16[]", [d("How the job affected the element")]),
])
vendor_assoc("VANTOR_AffectedJobElement", "CIM_AffectedJobElement", "A volume a job made or changed",
             [("AffectedElement", "CIM_ManagedElement"), ("AffectingElement", "CIM_Job")])
cls("CIM_OwningJobElement", quals=[ASSOC, d("The element whose method made a job")], props=[
    ("OwningElement", "REF CIM_ManagedElement", [KEY, ("Max", ["1"])]),
    ("OwnedElement", "REF CIM_Job", [KEY]),
])
vendor_assoc("VANTOR_OwningJobElement", "CIM_OwningJobElement", "The service whose method made a job",
             [("OwningElement", "CIM_ManagedElement"), ("OwnedElement", "CIM_Job")])
vendor_assoc("VANTOR_SettingsDefineState", "CIM_SettingsDefineState", "A volume and its point-in-time copy",
             [("ManagedElement", "CIM_ManagedElement"), ("SettingData", "CIM_SettingData")])
vendor_assoc("VANTOR_HostedService", "CIM_HostedService", "A service of an array",
             [("Antecedent", "CIM_System"), ("Dependent", "CIM_Service")])
vendor_assoc("VANTOR_HostedStoragePool", "CIM_HostedStoragePool", "A pool of an array",
             [("GroupComponent", "CIM_System"), ("PartComponent", "CIM_StoragePool")])
vendor_assoc("VANTOR_MediaPresent", "CIM_MediaPresent", "The raw capacity of a disk drive",
             [("Antecedent", "CIM_MediaAccessDevice"), ("Dependent", "CIM_StorageExtent")])
vendor_assoc("VANTOR_SubProfileRequiresProfile", "CIM_SubProfileRequiresProfile",
             "A subprofile an array implements and its profile",
             [("Antecedent", "CIM_RegisteredProfile"), ("Dependent", "CIM_RegisteredSubProfile")])
vendor_assoc("VANTOR_HostedAccessPoint", "CIM_HostedAccessPoint", "An endpoint of a processor",
             [("Antecedent", "CIM_System"), ("Dependent", "CIM_ServiceAccessPoint")])
cls("CIM_SAPSAPDependency", "CIM_Dependency", [ASSOC, d("An access point that needs another")], [
    ("Antecedent", "REF CIM_ServiceAccessPoint", [ov("Antecedent")]),
    ("Dependent", "REF CIM_ServiceAccessPoint", [ov("Dependent")]),
])
cls("CIM_BindsTo", "CIM_SAPSAPDependency", [ASSOC, d("An endpoint that runs over another")], [
    ("Antecedent", "REF CIM_ProtocolEndpoint", [ov("Antecedent")]),
    ("Dependent", "REF CIM_ServiceAccessPoint", [ov("Dependent")]),
])
vendor_assoc("VANTOR_BindsTo", "CIM_BindsTo", "An endpoint of a port and the one it runs over",
             [("Antecedent", "CIM_ProtocolEndpoint"), ("Dependent", "CIM_ServiceAccessPoint")])
cls("CIM_SAPAvailableForElement", quals=[ASSOC, d("An access point through which an element is reached")],
    props=[
        ("AvailableSAP", "REF CIM_ServiceAccessPoint", [KEY]),
        ("ManagedElement", "REF CIM_ManagedElement", [KEY]),
    ])
vendor_assoc("VANTOR_SAPAvailableForElement", "CIM_SAPAvailableForElement", "An iSCSI node and its portal group",
             [("AvailableSAP", "CIM_ServiceAccessPoint"), ("ManagedElement", "CIM_ManagedElement")])
vendor_assoc("VANTOR_DeviceSAPImplementation", "CIM_DeviceSAPImplementation", "The port behind an endpoint",
             [("Antecedent", "CIM_LogicalDevice"), ("Dependent", "CIM_ServiceAccessPoint")])
vendor_assoc("VANTOR_SystemPackaging", "CIM_SystemPackaging", "The chassis of an array",
             [("Antecedent", "CIM_PhysicalElement"), ("Dependent", "CIM_System")])
vendor_assoc("VANTOR_ElementCapabilities", "CIM_ElementCapabilities", "The capabilities of an array element",
             [("ManagedElement", "CIM_ManagedElement"), ("Capabilities", "CIM_Capabilities")])
vendor_assoc("VANTOR_ElementConformsToProfile", "CIM_ElementConformsToProfile", "An array implements a profile",
             [("ConformantStandard", "CIM_RegisteredProfile"), ("ManagedElement", "CIM_ManagedElement")])
vendor_assoc("VANTOR_ElementSoftwareIdentity", "CIM_ElementSoftwareIdentity", "The software of an array",
             [("Antecedent", "CIM_SoftwareIdentity"), ("Dependent", "CIM_ManagedElement")])
vendor_assoc("VANTOR_AllocatedFromStoragePoolView", "CIM_AllocatedFromStoragePoolView",
             "A volume view taken from a pool",
             [("Antecedent", "CIM_StoragePool"), ("Dependent", "CIM_VolumeView")])
vendor_assoc("VANTOR_BaseInstance", "CIM_BaseInstance", "A volume and its view",
             [("Antecedent", "CIM_StorageVolume"), ("Dependent", "CIM_VolumeView")])
vendor_assoc("VANTOR_ProtocolControllerForUnit", "CIM_ProtocolControllerForUnit", "A volume a view exposes",
             [("Antecedent", "CIM_ProtocolController"), ("Dependent", "CIM_LogicalDevice")],
             [w("VantorIsMapped", "boolean", "Whether the volume is mapped")])
vendor_assoc("VANTOR_ServiceAffectsElement", "CIM_ServiceAffectsElement",
             "A group or view of the group masking service",
             [("AffectedElement", "CIM_ManagedElement"), ("AffectingElement", "CIM_Service")])
for kind in ("Initiator", "Target", "Device"):
    vendor_assoc("VANTOR_Associated%sMaskingGroup" % kind, "CIM_Associated%sMaskingGroup" % kind,
                 "The %s group of a masking view" % kind.lower(),
                 [("Antecedent", "CIM_%sMaskingGroup" % kind), ("Dependent", "CIM_ProtocolController")])
vendor_assoc("VANTOR_TierPolicySetAppliesToElement", "CIM_PolicySetAppliesToElement",
             "A tier policy and a storage group",
             [("PolicySet", "CIM_ManagedElement"), ("ManagedElement", "CIM_ManagedElement")],
             [w("RulePriority", "uint32", "Priority of the policy")])
vendor_assoc("VANTOR_AssociatedTierPolicy", "CIM_AssociatedTierPolicy", "A tier policy and a pool",
             [("Antecedent", "CIM_ManagedElement"), ("Dependent", "CIM_ManagedElement")])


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
CONCRETE_BASES = {"Corv": "VANTOR_VirtualProvisioningPool", "Farl": "VANTOR_ConcreteStoragePool"}
for prefix, family in FAMILIES:
    prim, conc = POOL_CLASSES[prefix]
    cls(prim, "VANTOR_StoragePool", [LEAF, d(family + " raw capacity of the disks")])
    cls(conc, CONCRETE_BASES[prefix], [LEAF, d(family + " pool for volumes")])

# The two families' own classes of the elements above.
CORV_CCS_METHODS = [
    ("AddMembers", "uint32", [d("Adds members to a masking group")], MEMBERS),
    ("RemoveMembers", "uint32", [d("Removes members from a masking group")], MEMBERS),
    ("VantorMoveMembers", "uint32", [d("Moves volumes between device groups")], [
        IN("SourceMaskingGroup", "REF CIM_ManagedElement"), IN("TargetMaskingGroup", "REF CIM_ManagedElement"),
        IN("Members", "REF CIM_ManagedElement[]"), JOB]),
    ("CreateGroup", "uint32", [d("Makes a masking group")], [
        IN("GroupName", "string"), IN("Type", "uint16"), IN("Members", "REF CIM_ManagedElement[]"),
        IN("VantorSRP", "string"), IN("VantorSLO", "string"), IN("VantorWorkload", "string"),
        IN("DeleteWhenBecomesUnassociated", "boolean"), OUT("MaskingGroup", "REF CIM_ManagedElement")]),
    ("DeleteGroup", "uint32", [d("Removes a masking group")], [
        IN("MaskingGroup", "REF CIM_ManagedElement"), JOB]),
    ("CreateMaskingView", "uint32", [d("Joins a device, a target and an initiator group")], [
        IN("ElementName", "string"), IN("DeviceMaskingGroup", "REF CIM_ManagedElement[]"),
        IN("TargetMaskingGroup", "REF CIM_ManagedElement[]"),
        IN("InitiatorMaskingGroup", "REF CIM_ManagedElement[]"), JOB]),
    ("DeleteMaskingView", "uint32", [d("Removes a masking view")], [
        IN("ProtocolController", "REF CIM_ProtocolController"), JOB]),
]
FARL_CCS_METHODS = [
    ("AddMembers", "uint32", [d("Adds members to a group")], MEMBERS),
    ("RemoveMembers", "uint32", [d("Removes members from a group")], MEMBERS),
    ("ExposePaths", "uint32", [d("Gives hosts access to volumes")], [
        IN("LUNames", "string[]"), IN("InitiatorPortIDs", "string[]"), IN("VantorElementName", "string"),
        INOUT("ProtocolControllers", "REF CIM_ProtocolController[]"), JOB]),
    ("HidePaths", "uint32", [d("Takes hosts' access to volumes away")], [
        IN("LUNames", "string[]"), IN("InitiatorPortIDs", "string[]"),
        IN("ProtocolControllers", "REF CIM_ProtocolController[]"), JOB]),
    ("DeleteProtocolController", "uint32", [d("Removes a masking view")], [
        IN("ProtocolController", "REF CIM_ProtocolController"), JOB]),
]
leaf("Corv_ControllerConfigurationService", "VANTOR_ControllerConfigurationService",
     "Corvanta masking and mapping", methods=CORV_CCS_METHODS)
leaf("Farl_ControllerConfigurationService", "VANTOR_ControllerConfigurationService",
     "Farlight masking and mapping", methods=FARL_CCS_METHODS)
# The same groups and views as the controller configuration service's, by
# the standard's names of the methods' parameters.
CORV_GMM_METHODS = [
    ("CreateGroup", "uint32", [d("Makes a masking group")], [
        IN("GroupName", "string"), IN("Type", "uint16"), IN("Members", "REF CIM_ManagedElement[]"),
        IN("DeleteWhenBecomesUnassociated", "boolean"), OUT("MaskingGroup", "REF CIM_MaskingGroup")]),
    # A group goes whatever uses it, as a forced deletion does.
    ("DeleteGroup", "uint32", [d("Removes a masking group")], [
        IN("MaskingGroup", "REF CIM_MaskingGroup"), IN("Force", "boolean"), JOB]),
    ("AddMembers", "uint32", [d("Adds members to a masking group")], [
        IN("MaskingGroup", "REF CIM_MaskingGroup"), IN("Members", "REF CIM_ManagedElement[]"), JOB]),
    ("RemoveMembers", "uint32", [d("Removes members from a masking group")], [
        IN("MaskingGroup", "REF CIM_MaskingGroup"), IN("Members", "REF CIM_ManagedElement[]"), JOB]),
    ("CreateMaskingView", "uint32", [d("Joins a device, a target and an initiator group")], [
        IN("ElementName", "string"), IN("InitiatorMaskingGroup", "REF CIM_InitiatorMaskingGroup"),
        IN("TargetMaskingGroup", "REF CIM_TargetMaskingGroup"),
        IN("DeviceMaskingGroup", "REF CIM_DeviceMaskingGroup"), JOB]),
    ("DeleteMaskingView", "uint32", [d("Removes a masking view")], [
        IN("ProtocolController", "REF CIM_ProtocolController"), JOB]),
]
leaf("Corv_GroupMaskingMappingService", "VANTOR_GroupMaskingMappingService",
     "Corvanta masking and mapping by groups", methods=CORV_GMM_METHODS)
cls("CIM_Card", "CIM_PhysicalPackage", [d("A card of a system")])
vclass("VANTOR_Card", "CIM_Card", "A card of an array")
FAMILY_LEAVES = [
    # class suffix, base, families
    ("ElementCompositionService", "VANTOR_ElementCompositionService", "C"),
    ("ReplicationService", "VANTOR_ReplicationService", "CF"),
    ("StorageHardwareIDManagementService", "VANTOR_StorageHardwareIDManagementService", "CF"),
    ("BlockStatisticsService", "VANTOR_BlockStatisticsService", "CF"),
    ("TierPolicyService", "VANTOR_TierPolicyService", "C"),
    ("SystemRegistrationService", "VANTOR_SystemRegistrationService", "C"),
    ("PrivilegeManagementService", "VANTOR_PrivilegeManagementService", "F"),
    ("Privilege", "VANTOR_Privilege", "F"),
    ("StorageConfigurationCapabilities", "VANTOR_StorageConfigurationCapabilities", "CF"),
    ("PoolStorageConfigurationCapabilities", "VANTOR_StorageConfigurationCapabilities", "C"),
    ("StorageConfigurationServiceCapabilities", "VANTOR_StorageConfigurationCapabilities", "C"),
    ("StoragePoolCapabilities", "VANTOR_StoragePoolCapabilities", "CF"),
    ("ReplicationServiceCapabilities", "VANTOR_ReplicationServiceCapabilities", "C"),
    ("StorageTierCapabilities", "VANTOR_StorageTierCapabilities", "C"),
    ("GroupMaskingMappingCapabilities", "VANTOR_GroupMaskingMappingCapabilities", "C"),
    ("StoragePoolSetting", "VANTOR_StoragePoolSetting", "CF"),
    ("SynchronizationAspectForSource", "VANTOR_SynchronizationAspect", "CF"),
    ("TierSettingData", "VANTOR_TierSettingData", "C"),
    ("TierPolicyRule", "VANTOR_TierPolicyRule", "C"),
    ("RemoteReplicationCollection", "VANTOR_RemoteReplicationCollection", "C"),
    ("QueryStatisticsCollection", "VANTOR_QueryStatisticsCollection", "CF"),
    ("ManifestCollection", "VANTOR_ManifestCollection", "CF"),
    ("BlockManifest", "VANTOR_BlockManifest", "CF"),
    ("FCSCSIProtocolEndpoint", "VANTOR_FCSCSIProtocolEndpoint", "C"),
    ("BackEndSCSIProtocolEndpoint", "VANTOR_FCSCSIProtocolEndpoint", "C"),
    ("iSCSIProtocolEndpoint", "VANTOR_iSCSIProtocolEndpoint", "CF"),
    ("iSCSINode", "VANTOR_iSCSINode", "C"),
    ("TCPProtocolEndpoint", "VANTOR_TCPProtocolEndpoint", "CF"),
    ("IPProtocolEndPoint", "VANTOR_IPProtocolEndpoint", "CF"),
    ("FrontEndEthernetPort", "VANTOR_FrontEndEthernetPort", "CF"),
    ("BackEndFCPort", "VANTOR_BackEndFCPort", "C"),
    ("DiskDrive", "VANTOR_DiskDrive", "CF"),
    ("ArrayChassis", "VANTOR_ArrayChassis", "CF"),
    ("SpCard", "VANTOR_Card", "C"),
    ("LunMaskingView", "VANTOR_SCSIProtocolController", "C"),
    ("LunMaskingSCSIProtocolController", "VANTOR_SCSIProtocolController", "F"),
    ("VolumeView", "VANTOR_VolumeView", "CF"),
    ("SRPStoragePool", "VANTOR_ConcreteStoragePool", "C"),
    ("DeviceStoragePool", "VANTOR_ConcreteStoragePool", "F"),
]
FAMILY_NAMES = {"C": ("Corv", "Corvanta"), "F": ("Farl", "Farlight")}
for suffix, base, families in FAMILY_LEAVES:
    for f in families:
        prefix, family = FAMILY_NAMES[f]
        leaf(prefix + "_" + suffix, base, family + " " + base.split("_", 1)[1])
leaf("Corv_xReplicationService", "VANTOR_ReplicationService", "Corvanta replication service of a test pair")
FAMILY_ASSOCS = [
    ("Corv_AllocatedFromStoragePoolView_VPP_VV", "VANTOR_AllocatedFromStoragePoolView"),
    ("Farl_AllocatedFromStoragePoolView_USP_VV", "VANTOR_AllocatedFromStoragePoolView"),
    ("Corv_BaseInstance_SV_VV", "VANTOR_BaseInstance"),
    ("Farl_BaseInstance_SV_VV", "VANTOR_BaseInstance"),
    ("Corv_AllocatedFromStoragePool_VPP_SV", "VANTOR_AllocatedFromStoragePool"),
    ("Corv_AssociatedTierPolicy", "VANTOR_AssociatedTierPolicy"),
    ("Corv_TierPolicySetAppliesToElement", "VANTOR_TierPolicySetAppliesToElement"),
    ("Corv_HostedStoragePool", "VANTOR_HostedStoragePool"),
    ("Farl_HostedStoragePool", "VANTOR_HostedStoragePool"),
    ("Corv_MemberOfCollection_MC_BM", "VANTOR_MemberOfCollection"),
    ("Farl_MemberOfCollection_MC_BM", "VANTOR_MemberOfCollection"),
    ("Corv_MemberOfCollection_RRC_BESPE", "VANTOR_MemberOfCollection"),
    ("QX_MemberOfCollection_DMG_DMG", "VANTOR_MemberOfCollection"),
    ("QX_MemberOfCollection_IMG_IMG", "VANTOR_MemberOfCollection"),
    ("Corv_SettingsDefineState_SV_SAFS", "VANTOR_SettingsDefineState"),
    ("Farl_SettingsDefineState_SV_SAFS", "VANTOR_SettingsDefineState"),
    ("Corv_ServiceAffectsElement", "VANTOR_ServiceAffectsElement"),
    ("Corv_AssociatedInitiatorMaskingGroup", "VANTOR_AssociatedInitiatorMaskingGroup"),
    ("Corv_AssociatedTargetMaskingGroup", "VANTOR_AssociatedTargetMaskingGroup"),
    ("Corv_AssociatedDeviceMaskingGroup", "VANTOR_AssociatedDeviceMaskingGroup"),
]
for name, base in FAMILY_ASSOCS:
    cls(name, base, [ASSOC, LEAF, d(base.split("_", 1)[1] + " of the simulated arrays")])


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
    with open(path, "w", encoding="utf-8") as f:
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
         vol_id=lambda i: "0A%02X" % i,
         # One name that must survive every encoding on the way to a client.
         vol_name=lambda i: 'corv_vol_07 "Ops & Dev" <QA> Grüße' if i == 7 else "corv_vol_%02d" % i,
         element_name="Corvanta V3 array 000290017351",
         profile_caption='Array profile “SMI-S” & <8.0>',
         pools=["TP00001", "TP00002", "TP00003"], prim="PRIMORDIAL",
         host_ports=["10000000C9A1B2C3", "10000000C9A1B2C4"],
         pool_id=lambda sysname, kind, pid: "%s+%s+%s" % (sysname, kind, pid),
         created="20240301080000.000000+000"),
    dict(prefix="Farl", family="Farlight", name="Farlight+7041385209", serial="7041385209",
         sps=["SP_A", "SP_B"], partner="7041385288", model="Rack Mounted Qarn5300",
         vol_id=lambda i: "%06d" % (100 + i), vol_name=lambda i: "fl_lun_%02d" % i,
         element_name="Farlight array 7041385209",
         pools=["Pool0", "Pool1", "Pool2"], prim="Primordial",
         pool_id=lambda sysname, kind, pid: "%s+%s+%s" % (sysname, kind, pid),
         created="20240415123000.000000+000"),
]

STAT_SETS = {
    2: STAT_PROPS,
    8: STAT_PROPS,
    6: ["TotalIOs", "KBytesTransferred", "ReadIOs", "WriteIOs", "KBytesRead", "KBytesWritten",
        "IOTimeCounter", "IdleTimeCounter"],
    3: ["TotalIOs", "KBytesTransferred", "ReadIOs", "WriteIOs", "IOTimeCounter", "IdleTimeCounter"],
    10: ["TotalIOs", "KBytesTransferred", "ReadIOs", "WriteIOs", "KBytesRead", "KBytesWritten",
         "IOTimeCounter", "ReadIOTimeCounter", "WriteIOTimeCounter", "IdleTimeCounter"],
}


def stats_values(element_type, index):
    # Plausible starting counters: reads outnumber writes, hits are a part of them.
    base = {2: 5000000, 8: 40000, 6: 600000, 3: 1200000, 10: 90000}[element_type] + 1000 * index
    reads, writes = base * 3, base * 2
    vals = {"ReadIOs": reads, "WriteIOs": writes, "TotalIOs": reads + writes,
            "ReadHitIOs": reads // 2, "WriteHitIOs": writes // 2,
            "KBytesRead": reads * 8, "KBytesWritten": writes * 8,
            "KBytesTransferred": (reads + writes) * 8,
            "IOTimeCounter": (reads + writes) // 4, "ReadIOTimeCounter": reads // 5,
            "WriteIOTimeCounter": writes // 3, "IdleTimeCounter": base * 10}
    return [(p, "uint64", str(vals[p])) for p in STAT_SETS[element_type]]



# Services, capabilities, tier policies, chassis, endpoints and profile of an
# array, with the records that join them to the array's elements.
SERVICES = {
    "Corv": ["ControllerConfigurationService", "ElementCompositionService", "ReplicationService",
             "StorageHardwareIDManagementService", "BlockStatisticsService", "TierPolicyService",
             "SystemRegistrationService", "GroupMaskingMappingService"],
    "Farl": ["ControllerConfigurationService", "ReplicationService", "StorageHardwareIDManagementService",
             "BlockStatisticsService", "PrivilegeManagementService"],
}


def service(a, system, suffix):
    leaf_cls = a["prefix"] + "_" + suffix
    sys_cls = a["prefix"] + "_StorageSystem"
    return add(leaf_cls, [("CreationClassName", "string", leaf_cls), ("Name", "string", "Vantor" + suffix),
                          ("SystemCreationClassName", "string", sys_cls),
                          ("SystemName", "string", a["name"])], [
        ("ElementName", "string", a["family"] + " " + SPLIT_WORDS(suffix)),
        ("Started", "boolean", "true"),
        ("StartMode", "string", "Automatic"),
        ("OperationalStatus", "uint16[]", ["2"]),
        ("EnabledState", "uint16", "2"),
        ("InstallDate", "datetime", a["created"]),
    ], created=a["created"])


def SPLIT_WORDS(name):
    # "BlockStatisticsService" -> "block statistics service"
    out = ""
    for i, ch in enumerate(name):
        if ch.isupper() and i and not name[i - 1].isupper():
            out += " "
        out += ch.lower()
    return out


def capabilities(leaf_cls, iid, props, created):
    return add(leaf_cls, [("InstanceID", "string", iid)], props, created=created)


def build_services(a, system, sps, ports, pools, scs, drives, prim):
    p, sysname, created = a["prefix"], a["name"], a["created"]
    services = {s: service(a, system, s) for s in SERVICES[p]}
    for svc in [scs] + [services[s] for s in SERVICES[p]]:
        assoc("VANTOR_HostedService", [("Antecedent", system), ("Dependent", svc)])

    chassis_cls = p + "_ArrayChassis"
    chassis = add(chassis_cls, [("CreationClassName", "string", chassis_cls), ("Tag", "string", sysname)], [
        ("ElementName", "string", "%s chassis %s" % (a["family"], a["serial"])),
        ("Manufacturer", "string", a["family"]),
        ("Model", "string", a["model"]),
        ("SerialNumber", "string", a["serial"]),
        ("ChassisPackageType", "uint16", "22"),
        ("OperationalStatus", "uint16[]", ["2"]),
        ("HealthState", "uint16", "5"),
        ("InstallDate", "datetime", created),
    ], created=created)
    assoc("VANTOR_SystemPackaging", [("Antecedent", chassis), ("Dependent", system)])

    if p != "Corv":
        return

    caps = []
    caps.append((scs, capabilities("Corv_StorageConfigurationServiceCapabilities", sysname, [
        ("ElementName", "string", "Storage configuration capabilities of " + sysname),
        ("SupportedStorageElementTypes", "uint16[]", ["2", "5"]),
        ("SupportedStorageElementFeatures", "uint16[]", ["3", "5", "6", "7", "12"]),
        # Creation, return to the pool and modification (growth) each
        # answer with a job; the array makes and removes no pools.
        ("SupportedAsynchronousActions", "uint16[]", ["5", "6", "7"]),
        ("SupportedSynchronousActions", "uint16[]", []),
    ], created)))
    caps.append((services["ReplicationService"], capabilities("Corv_ReplicationServiceCapabilities", sysname, [
        ("ElementName", "string", "Replication capabilities of " + sysname),
        ("SupportedReplicationTypes", "uint16[]", ["2", "3", "6", "7", "10"]),
        # A local replica is made by a job; a change of its state ends in
        # the call.
        ("SupportedAsynchronousActions", "uint16[]", ["2"]),
        ("SupportedSynchronousActions", "uint16[]", ["4"]),
    ], created)))
    # Groups are made in the call, everything else by a job. A view needs
    # a group of each kind; a group may be empty, even one in a view (the
    # view then shows no volume), and device and initiator groups nest.
    masking = capabilities("Corv_GroupMaskingMappingCapabilities", sysname, [
        ("ElementName", "string", "Group masking capabilities of " + sysname),
        ("SupportedFeatures", "uint16[]", ["2", "3", "4", "6", "7", "8"]),
        ("SupportedInitiatorGroupFeatures", "uint16[]", ["2", "3", "4", "5", "6"]),
        ("SupportedTargetGroupFeatures", "uint16[]", ["2", "3", "4", "5"]),
        ("SupportedDeviceGroupFeatures", "uint16[]", ["2", "3", "4", "5", "6"]),
        ("SupportedAsynchronousActions", "uint16[]", ["20", "21", "22", "23", "24"]),
        ("SupportedSynchronousActions", "uint16[]", ["19"]),
    ], created)
    caps.append((services["GroupMaskingMappingService"], masking))
    caps.append((system, masking))
    caps.append((services["TierPolicyService"], capabilities(
        "Corv_StorageTierCapabilities", sysname + "+TierCapabilities", [
            ("ElementName", "string", "Tiering capabilities of " + sysname),
            ("SupportedTierFeatures", "uint16[]", ["2", "3"]),
        ], created)))
    # Every pool, the primordial one too, has its capabilities.
    for pl in [prim] + pools:
        iid = pl.keys[0][2]
        caps.append((pl, capabilities("Corv_StoragePoolCapabilities", iid, [
            ("ElementName", "string", "Capabilities of pool " + pl.props[0][2]),
            ("VantorPoolID", "string", pl.props[0][2]),
        ], created)))
        # The session fills in the copy and element types of these at start.
        # Volumes are made in one pool and grown, never shrunk.
        caps.append((pl, capabilities("Corv_PoolStorageConfigurationCapabilities", iid, [
            ("ElementName", "string", "Configuration capabilities of pool " + pl.props[0][2]),
            ("ThinProvisionedClientSettableReserve", "boolean", "false"),
            ("SupportedStorageElementFeatures", "uint16[]", ["3", "5", "6", "12"]),
        ], created)))
    for element, cap in caps:
        assoc("VANTOR_ElementCapabilities", [("ManagedElement", element), ("Capabilities", cap)])

    # Tier policies: two rules, each placing data of one pool.
    add("Corv_TierSettingData", [("InstanceID", "string", sysname + "+TierSetting+FC")], [
        ("ElementName", "string", "Fibre Channel tier"),
        ("VantorTierName", "string", "FC_TIER"),
    ], created=created)
    for n, (rule_name, pool) in enumerate((("GOLD_POLICY", pools[0]), ("SILVER_POLICY", pools[1]))):
        rule = add("Corv_TierPolicyRule", [("CreationClassName", "string", "Corv_TierPolicyRule"),
                                           ("PolicyRuleName", "string", rule_name),
                                           ("SystemCreationClassName", "string", "Corv_StorageSystem"),
                                           ("SystemName", "string", sysname)], [
            ("ElementName", "string", rule_name),
            ("VantorMaxPercentAllocated", "uint16[]", ["100", "50"] if n == 0 else ["25", "75"]),
        ], created=created)
        assoc("Corv_AssociatedTierPolicy", [("Antecedent", rule), ("Dependent", pool)],
              [("MaxPercentAllocated", "uint16", "75")])

    # The Fibre Channel endpoint of each front-end port.
    for i, pt in enumerate(ports):
        sp = sps[i // PORTS_PER_SP]
        wwn = dict((n, v) for n, _, v in pt.props)["PermanentAddress"]
        ep = add("Corv_FCSCSIProtocolEndpoint", [
            ("CreationClassName", "string", "Corv_FCSCSIProtocolEndpoint"), ("Name", "string", wwn),
            ("SystemCreationClassName", "string", "Corv_StorageProcessorSystem"),
            ("SystemName", "string", sp.keys[1][2])], [
            ("ElementName", "string", wwn),
            ("ProtocolIFType", "uint16", "56"),
            ("NameFormat", "string", "WWN"),
            ("Role", "uint16", "3"),
            ("ConnectionType", "uint16", "2"),
            ("OperationalStatus", "uint16[]", ["2"]),
            ("EnabledState", "uint16", "2"),
            ("InstallDate", "datetime", created),
        ], created=created)
        assoc("VANTOR_DeviceSAPImplementation", [("Antecedent", pt), ("Dependent", ep)])
        assoc("VANTOR_HostedAccessPoint", [("Antecedent", sp), ("Dependent", ep)])

    # The ports of a host logged in to the front end, which a client
    # puts in its initiator groups.
    for wwpn in a["host_ports"]:
        add("QX_StorageHardwareID", [("InstanceID", "string", "W+" + wwpn)], [
            ("ElementName", "string", "Host port " + wwpn),
            ("StorageID", "string", wwpn),
            ("IDType", "uint16", "2"),
        ], vendor=False)

    profile = add("QX_RegisteredProfile", [("InstanceID", "string", sysname + "+Array")], [
        ("ElementName", "string", "Array"),
        ("Caption", "string", a["profile_caption"]),
        ("RegisteredOrganization", "uint16", "11"),
        ("RegisteredName", "string", "Array"),
        ("RegisteredVersion", "string", "1.8.0"),
        ("AdvertiseTypes", "uint16[]", ["3"]),
    ], vendor=False)
    assoc("VANTOR_ElementConformsToProfile", [("ConformantStandard", profile), ("ManagedElement", system)])
    subprofiles = [
        ("Block Services", "BlockServices", [scs]),
        ("Job Control", "JobControl", [scs, services["ReplicationService"]]),
        ("Replication Services", "ReplicationServices", [services["ReplicationService"]]),
        ("Disk Drive Lite", "DiskDriveLite", drives),
        ("Multiple Computer System", "MultipleComputerSystem", [system] + sps),
        ("FC Target Ports", "FCTargetPorts", ports),
        # The session conforms the iSCSI endpoints it makes for the
        # Ethernet ports to it.
        ("iSCSI Target Ports", "iSCSITargetPorts", []),
        ("Group Masking and Mapping", "GroupMaskingMapping", [services["GroupMaskingMappingService"]]),
    ]
    for registered, word, elements in subprofiles:
        sub = add("QX_RegisteredSubProfile", [("InstanceID", "string", sysname + "+" + word)], [
            ("ElementName", "string", registered),
            ("RegisteredOrganization", "uint16", "11"),
            ("RegisteredName", "string", registered),
            ("RegisteredVersion", "string", "1.8.0"),
            ("AdvertiseTypes", "uint16[]", ["3"]),
        ], vendor=False)
        assoc("VANTOR_SubProfileRequiresProfile", [("Antecedent", profile), ("Dependent", sub)])
        for element in elements:
            assoc("VANTOR_ElementConformsToProfile", [("ConformantStandard", sub), ("ManagedElement", element)])
    # The provider's own software, which the registered profiles of the
    # server lead to.
    software = add("QX_SoftwareIdentity", [("InstanceID", "string", "Simulator+Provider")], [
        ("ElementName", "string", "Simulated array provider"),
        ("Caption", "string", "Simulated storage arrays"),
        ("MajorVersion", "uint16", "8"),
        ("MinorVersion", "uint16", "0"),
        ("RevisionNumber", "uint16", "0"),
        ("VersionString", "string", "V8.0.0.0"),
        ("Manufacturer", "string", "Vantor"),
    ], vendor=False)
    assoc("VANTOR_ElementSoftwareIdentity", [("Antecedent", software), ("Dependent", system)])


def build_array(a):
    p, sysname, created = a["prefix"], a["name"], a["created"]
    sys_cls = p + "_StorageSystem"
    sp_cls = p + "_StorageProcessorSystem"
    system = add(sys_cls, [("CreationClassName", "string", sys_cls), ("Name", "string", sysname)], [
        ("ElementName", "string", a["element_name"]),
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
    scs = add(svc_cls, [("CreationClassName", "string", svc_cls),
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
    stat_pairs += [(sp, stats(sp, 3, "FEAdapt", a["sps"][i], i)) for i, sp in enumerate(sps)]
    stat_pairs += [(dk, stats(dk, 10, "Disk", dk.keys[1][2], i)) for i, dk in enumerate(disks)]

    # The drive of each disk, whose storage is the disk's extent.
    drive_cls = p + "_DiskDrive"
    drives = []
    for i, dk in enumerate(disks):
        solid = dict((n, v) for n, _, v in dk.props)["VantorDiskType"] == "SSD"
        drives.append(add(drive_cls, [("CreationClassName", "string", drive_cls),
                                      ("DeviceID", "string", "DSK%02d" % i),
                                      ("SystemCreationClassName", "string", sys_cls),
                                      ("SystemName", "string", sysname)], [
            ("ElementName", "string", "Disk drive %02d" % i),
            ("Name", "string", "%s+DSK%02d" % (sysname, i)),
            ("DiskType", "uint16", "3" if solid else "2"),
            # Every disk of the array, solid-state ones too, is attached by SAS.
            ("InterConnectType", "uint16", "5"),
            ("OperationalStatus", "uint16[]", ["2"]),
            ("HealthState", "uint16", "5"),
            ("EnabledState", "uint16", "2"),
            ("InstallDate", "datetime", created),
        ], created=created))

    # Associations.
    for sp in sps:
        assoc("VANTOR_ComponentCS", [("GroupComponent", system), ("PartComponent", sp)])
    for v in vols:
        assoc("VANTOR_SystemDevice", [("GroupComponent", system), ("PartComponent", v)])
    for dk in disks:
        assoc("VANTOR_SystemDevice", [("GroupComponent", system), ("PartComponent", dk)])
    for i, pt in enumerate(ports):
        assoc("VANTOR_SystemDevice", [("GroupComponent", sps[i // PORTS_PER_SP]), ("PartComponent", pt)])
    for drive, dk in zip(drives, disks):
        assoc("VANTOR_SystemDevice", [("GroupComponent", system), ("PartComponent", drive)])
        assoc("VANTOR_MediaPresent", [("Antecedent", drive), ("Dependent", dk)])
    for pl in [prim] + pools:
        assoc(p + "_HostedStoragePool", [("GroupComponent", system), ("PartComponent", pl)])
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
    build_services(a, system, sps, ports, pools, scs, drives, prim)


def prop_xml(name, type_, value, is_key):
    key = ' IsKey="TRUE"' if is_key else ""
    head = '        <Property Name="%s" Type="%s"%s' % (name, esc(type_), key)
    if isinstance(value, list):
        if not value:
            return head + "/>"
        return head + ">" + "".join("<Value>%s</Value>" % esc(v) for v in value) + "</Property>"
    return head + ">" + esc(value) + "</Property>"


def write_instances(path):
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
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")


# ---------------------------------------------------------------------------
# Statistics rules: per element type a scale for the random steps.
# ---------------------------------------------------------------------------
RULE_TYPES = [(2, "system", 10), (8, "volume", 1), (6, "port", 4), (3, "adapter", 6), (10, "disk", 2)]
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
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")


# Pools name the array they belong to, so that a forced failure set through
# any element of the array reaches the pool's own methods.
def pool_system_names():
    for c in CLASSES:
        if c.name == "VANTOR_StoragePool":
            c.props.append(("SystemName", "string", [d("Name of the array the pool belongs to")]))
    pool_leaves = set(sum(([prim, conc] for prim, conc in POOL_CLASSES.values()), []))
    for inst in INSTANCES:
        if inst.leaf not in pool_leaves:
            continue
        iid = inst.keys[0][2]
        for a in ARRAYS:
            if iid.startswith(a["name"] + "+"):
                inst.props.append(("SystemName", "string", a["name"]))


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    for a in ARRAYS:
        build_array(a)
    pool_system_names()
    write_prg(os.path.join(out_dir, "SimArray_prg.xml"))
    write_instances(os.path.join(out_dir, "SimArray_instances.xml"))
    write_pdc(os.path.join(out_dir, "SimArray_pdc.xml"))


if __name__ == "__main__":
    main()
