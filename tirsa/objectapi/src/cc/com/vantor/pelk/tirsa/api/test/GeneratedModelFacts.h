// What the generated model classes must describe, written out by hand from
// the class tables: per class its superclass, qualifiers in chain order and
// properties and methods in generator order, each with its qualifiers.
// Nothing here is read from the generator's input.
#ifndef TIRSA_TEST_GENERATEDMODELFACTS_H
#define TIRSA_TEST_GENERATEDMODELFACTS_H

#include <string>
#include <vector>

#include "com/vantor/pelk/tirsa/api/Type.h"
#include "com/vantor/pelk/tirsa/api/Value.h"

namespace modelfacts {

namespace api = com::vantor::pelk::tirsa::api;
using api::Type;
using api::Value;

struct QualFact {
    const char* name;  // the stored name
    Value value;
};
typedef std::vector<QualFact> Quals;

struct PropFact {
    const char* name;
    Type::TypeE type;
    Quals quals;
    Value def;  // the default; a null Value() when there is none
    const char* refClass = nullptr;  // the class an association end names
};

struct ParamFact {
    const char* name;
    Type::TypeE type;
    const char* refClass;  // null when the parameter names no class
    int ioMode;            // 1 in, 2 out, 0 neither
    Quals quals;
};

struct MethodFact {
    const char* name;
    Type::TypeE ret;
    Quals quals;
    std::vector<ParamFact> params;
};

struct ClassFact {
    const char* name;
    const char* super;
    Quals quals;
    std::vector<PropFact> props;
    std::vector<MethodFact> methods;
};

typedef std::vector<std::string> Texts;

inline Value S(const char* text) { return Value(text, Type::TYPE_STRING); }
inline Value B(bool b) { return Value(b, Type::TYPE_BOOLEAN); }
inline Value U16(uint16_t n) { return Value(n, Type::TYPE_UINT16); }
inline Value U32(uint32_t n) { return Value(n, Type::TYPE_UINT32); }
inline Value I64(long long n) { return Value(static_cast<Value::sint64>(n), Type::TYPE_SINT64); }
inline Value L(const Texts& texts)
{
    Value v(Type::TYPE_STRING_ARRAY);
    Value::ValueArray& a = v.getArray();
    for (const std::string& t : texts)
        a.push_back(Value(t, Type::TYPE_STRING));
    return v;
}
// The decimal texts from first to last.
inline Texts nums(int first, int last)
{
    Texts out;
    for (int i = first; i <= last; ++i)
        out.push_back(std::to_string(i));
    return out;
}
inline Texts cat(Texts a, const Texts& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline QualFact D() { return {"Description", S("[See documentation for description.]")}; }
inline QualFact Q(const char* name, Value v) { return {name, std::move(v)}; }
inline QualFact T(const char* name) { return {name, B(true)}; }
inline QualFact VM(const Texts& t) { return {"Valuemap", L(t)}; }
inline QualFact VS(const Texts& t) { return {"Values", L(t)}; }
inline QualFact MC(const Texts& t) { return {"Modelcorrespondence", L(t)}; }
inline QualFact MS(const Texts& t) { return {"Mappingstrings", L(t)}; }
inline QualFact ML(uint32_t n) { return {"Maxlen", U32(n)}; }
inline QualFact OV(const char* name) { return {"Override", S(name)}; }
inline QualFact DEP(const Texts& t) { return {"Deprecated", L(t)}; }
inline QualFact IDX() { return {"Arraytype", S("Indexed")}; }
inline QualFact W(bool b) { return {"Write", B(b)}; }

inline Quals coreClass(const char* version)
{
    return {T("Abstract"), D(), Q("Umlpackagepath", S("CIM::Core::CoreElements")),
            Q("Version", S(version))};
}

// Value maps shared by several classes.
inline Texts opStatusValues()
{
    return {"Unknown", "Other", "OK", "Degraded", "Stressed", "Predictive Failure", "Error",
            "Non-Recoverable Error", "Starting", "Stopping", "Stopped", "In Service",
            "No Contact", "Lost Communication", "Aborted", "Dormant",
            "Supporting Entity in Error", "Completed", "Power Mode"};
}
inline Texts enabledDefaultMap() { return {"2", "3", "5", "6", "7", "9", "..", "32768..65535"}; }
inline Texts enabledDefaultValues()
{
    return {"Enabled",    "Disabled", "Not Applicable", "Enabled but Offline",
            "No Default", "Quiesce",  "DMTF Reserved",  "Vendor Reserved"};
}
inline Texts probableCauseValues()
{
    return {"Unknown",
            "Other",
            "Adapter/Card Error",
            "Application Subsystem Failure",
            "Bandwidth Reduced",
            "Connection Establishment Error",
            "Communications Protocol Error",
            "Communications Subsystem Failure",
            "Configuration/Customization Error",
            "Congestion",
            "Corrupt Data",
            "CPU Cycles Limit Exceeded",
            "Dataset/Modem Error",
            "Degraded Signal",
            "DTE-DCE Interface Error",
            "Enclosure Door Open",
            "Equipment Malfunction",
            "Excessive Vibration",
            "File Format Error",
            "Fire Detected",
            "Flood Detected",
            "Framing Error",
            "HVAC Problem",
            "Humidity Unacceptable",
            "I/O Device Error",
            "Input Device Error",
            "LAN Error",
            "Non-Toxic Leak Detected",
            "Local Node Transmission Error",
            "Loss of Frame",
            "Loss of Signal",
            "Material Supply Exhausted",
            "Multiplexer Problem",
            "Out of Memory",
            "Output Device Error",
            "Performance Degraded",
            "Power Problem",
            "Pressure Unacceptable",
            "Processor Problem (Internal Machine Error)",
            "Pump Failure",
            "Queue Size Exceeded",
            "Receive Failure",
            "Receiver Failure",
            "Remote Node Transmission Error",
            "Resource at or Nearing Capacity",
            "Response Time Excessive",
            "Retransmission Rate Excessive",
            "Software Error",
            "Software Program Abnormally Terminated",
            "Software Program Error (Incorrect Results)",
            "Storage Capacity Problem",
            "Temperature Unacceptable",
            "Threshold Crossed",
            "Timing Problem",
            "Toxic Leak Detected",
            "Transmit Failure",
            "Transmitter Failure",
            "Underlying Resource Unavailable",
            "Version Mismatch",
            "Previous Alert Cleared",
            "Login Attempts Failed",
            "Software Virus Detected",
            "Hardware Security Breached",
            "Denial of Service Detected",
            "Security Credential Mismatch",
            "Unauthorized Access",
            "Alarm Received",
            "Loss of Pointer",
            "Payload Mismatch",
            "Transmission Error",
            "Excessive Error Rate",
            "Trace Problem",
            "Element Unavailable",
            "Element Missing",
            "Loss of Multi Frame",
            "Broadcast Channel Failure",
            "Invalid Message Received",
            "Routing Failure",
            "Backplane Failure",
            "Identifier Duplication",
            "Protection Path Failure",
            "Sync Loss or Mismatch",
            "Terminal Problem",
            "Real Time Clock Failure",
            "Antenna Failure",
            "Battery Charging Failure",
            "Disk Failure",
            "Frequency Hopping Failure",
            "Loss of Redundancy",
            "Power Supply Failure",
            "Signal Quality Problem",
            "Battery Discharging",
            "Battery Failure",
            "Commercial Power Problem",
            "Fan Failure",
            "Engine Failure",
            "Sensor Failure",
            "Fuse Failure",
            "Generator Failure",
            "Low Battery",
            "Low Fuel",
            "Low Water",
            "Explosive Gas",
            "High Winds",
            "Ice Buildup",
            "Smoke",
            "Memory Mismatch",
            "Out of CPU Cycles",
            "Software Environment Problem",
            "Software Download Failure",
            "Element Reinitialized",
            "Timeout",
            "Logging Problems",
            "Leak Detected",
            "Protection Mechanism Failure",
            "Protecting Resource Failure",
            "Database Inconsistency",
            "Authentication Failure",
            "Breach of Confidentiality",
            "Cable Tamper",
            "Delayed Information",
            "Duplicate Information",
            "Information Missing",
            "Information Modification",
            "Information Out of Sequence",
            "Key Expired",
            "Non-Repudiation Failure",
            "Out of Hours Activity",
            "Out of Service",
            "Procedural Error",
            "Unexpected Information",
            "DMTF Reserved"};
}
inline Texts statusCodeValues()
{
    return {"CIM_ERR_FAILED",
            "CIM_ERR_ACCESS_DENIED",
            "CIM_ERR_INVALID_NAMESPACE",
            "CIM_ERR_INVALID_PARAMETER",
            "CIM_ERR_INVALID_CLASS",
            "CIM_ERR_NOT_FOUND",
            "CIM_ERR_NOT_SUPPORTED",
            "CIM_ERR_CLASS_HAS_CHILDREN",
            "CIM_ERR_CLASS_HAS_INSTANCES",
            "CIM_ERR_INVALID_SUPERCLASS",
            "CIM_ERR_ALREADY_EXISTS",
            "CIM_ERR_NO_SUCH_PROPERTY",
            "CIM_ERR_TYPE_MISMATCH",
            "CIM_ERR_QUERY_LANGUAGE_NOT_SUPPORTED",
            "CIM_ERR_INVALID_QUERY",
            "CIM_ERR_METHOD_NOT_AVAILABLE",
            "CIM_ERR_METHOD_NOT_FOUND",
            "CIM_ERR_UNEXPECTED_RESPONSE",
            "CIM_ERR_INVALID_RESPONSE_DESTINATION",
            "CIM_ERR_NAMESPACE_NOT_EMPTY",
            "CIM_ERR_INVALID_ENUMERATION_CONTEXT",
            "CIM_ERR_INVALID_OPERATION_TIMEOUT",
            "CIM_ERR_PULL_HAS_BEEN_ABANDONED",
            "CIM_ERR_PULL_CANNOT_BE_ABANDONED",
            "CIM_ERR_FILTERED_ENUMERATION_NOT_SUPPORTED",
            "CIM_ERR_CONTINUATION_ON_ERROR_NOT_SUPPORTED",
            "CIM_ERR_SERVER_LIMITS_EXCEEDED",
            "CIM_ERR_SERVER_IS_SHUTTING_DOWN",
            "CIM_ERR_QUERY_FEATURE_NOT_SUPPORTED",
            "DMTF Reserved"};
}
inline Texts dedicatedValues()
{
    return {"Not Dedicated",
            "Unknown",
            "Other",
            "Storage",
            "Router",
            "Switch",
            "Layer 3 Switch",
            "Central Office Switch",
            "Hub",
            "Access Server",
            "Firewall",
            "Print",
            "I/O",
            "Web Caching",
            "Management",
            "Block Server",
            "File Server",
            "Mobile User Device",
            "Repeater",
            "Bridge/Extender",
            "Gateway",
            "Storage Virtualizer",
            "Media Library",
            "ExtenderNode",
            "NAS Head",
            "Self-contained NAS",
            "UPS",
            "IP Phone",
            "Management Controller",
            "Chassis Manager",
            "Host-based RAID controller",
            "Storage Device Enclosure",
            "Desktop",
            "Laptop",
            "Virtual Tape Library",
            "Virtual Library System",
            "Network PC/Thin Client",
            "FC Switch",
            "Ethernet Switch",
            "DMTF Reserved",
            "Vendor Reserved"};
}
inline Texts severityMap() { return nums(0, 7); }
inline Texts severityValues()
{
    return {"NONE", "TRACE", "DEBUG", "INFO", "NOTICE", "WARNING", "ERROR", "FATAL"};
}
inline Texts jobReturnMap() { return {"0", "2", "3", "4", "6", "..", "32768..65535"}; }

inline std::vector<ClassFact> classFacts()
{
    const Type::TypeE STR = Type::TYPE_STRING, U16T = Type::TYPE_UINT16, U32T = Type::TYPE_UINT32,
                      DT = Type::TYPE_DATETIME, BOOL = Type::TYPE_BOOLEAN,
                      STRA = Type::TYPE_STRING_ARRAY, U16A = Type::TYPE_UINT16_ARRAY,
                      REF = Type::TYPE_REFERENCE;
    const Value none;
    std::vector<ClassFact> all;

    all.push_back({"CIM_ManagedElement",
                   "Instance",
                   coreClass("2.19.0"),
                   {{"InstanceID", STR, {D()}, none},
                    {"Caption", STR, {D(), ML(64)}, none},
                    {"Description", STR, {D()}, none},
                    {"ElementName", STR, {D()}, none},
                    {"Generation", Type::TYPE_UINT64, {D(), T("Experimental")}, none}},
                   {}});

    all.push_back(
        {"CIM_ManagedSystemElement",
         "CIM_ManagedElement",
         coreClass("2.28.0"),
         {{"InstallDate", DT, {D(), MS({"MIF.DMTF|ComponentID|001.5"})}, none},
          {"Name", STR, {D(), ML(1024)}, none},
          {"OperationalStatus",
           U16A,
           {IDX(), D(), MC({"CIM_ManagedSystemElement.StatusDescriptions"}),
            VM(cat(nums(0, 19), {"..", "0x8000.."})),
            VS(cat(opStatusValues(), {"Relocating", "DMTF Reserved", "Vendor Reserved"}))},
           none},
          {"StatusDescriptions",
           STRA,
           {IDX(), D(), MC({"CIM_ManagedSystemElement.OperationalStatus"})},
           none},
          {"Status",
           STR,
           {DEP({"CIM_ManagedSystemElement.OperationalStatus"}), D(), ML(10),
            VM({"OK", "Error", "Degraded", "Unknown", "Pred Fail", "Starting", "Stopping",
                "Service", "Stressed", "NonRecover", "No Contact", "Lost Comm", "Stopped"})},
           none},
          {"HealthState",
           U16T,
           {D(), VM({"0", "5", "10", "15", "20", "25", "30", "..", "32768..65535"}),
            VS({"Unknown", "OK", "Degraded/Warning", "Minor failure", "Major failure",
                "Critical failure", "Non-recoverable error", "DMTF Reserved", "Vendor Specific"})},
           none},
          {"CommunicationStatus",
           U16T,
           {D(), VM({"0", "1", "2", "3", "4", "..", "0x8000.."}),
            VS({"Unknown", "Not Available", "Communication OK", "Lost Communication",
                "No Contact", "DMTF Reserved", "Vendor Reserved"})},
           none},
          {"DetailedStatus",
           U16T,
           {D(),
            MC({"CIM_EnabledLogicalElement.PrimaryStatus", "CIM_ManagedSystemElement.HealthState"}),
            VM({"0", "1", "2", "3", "4", "5", "..", "0x8000.."}),
            VS({"Not Available", "No Additional Information", "Stressed", "Predictive Failure",
                "Non-Recoverable Error", "Supporting Entity in Error", "DMTF Reserved",
                "Vendor Reserved"})},
           none},
          {"OperatingStatus",
           U16T,
           {D(), MC({"CIM_EnabledLogicalElement.EnabledState"}),
            VM(cat(nums(0, 16), {"..", "0x8000.."})),
            VS({"Unknown", "Not Available", "Servicing", "Starting", "Stopping", "Stopped",
                "Aborted", "Dormant", "Completed", "Migrating", "Emigrating", "Immigrating",
                "Snapshotting", "Shutting Down", "In Test", "Transitioning", "In Service",
                "DMTF Reserved", "Vendor Reserved"})},
           none},
          {"PrimaryStatus",
           U16T,
           {D(),
            MC({"CIM_ManagedSystemElement.DetailedStatus", "CIM_ManagedSystemElement.HealthState"}),
            VM({"0", "1", "2", "3", "..", "0x8000.."}),
            VS({"Unknown", "OK", "Degraded", "Error", "DMTF Reserved", "Vendor Reserved"})},
           none}},
         {}});

    all.push_back({"CIM_LogicalElement", "CIM_ManagedSystemElement", coreClass("2.6.0"), {}, {}});

    const Texts requestedStateValues = {"Enabled", "Disabled", "Shut Down", "Offline", "Test",
                                        "Defer",   "Quiesce",  "Reboot",    "Reset"};
    all.push_back(
        {"CIM_EnabledLogicalElement",
         "CIM_LogicalElement",
         coreClass("2.22.0"),
         {{"EnabledState",
           U16T,
           {D(), MC({"CIM_EnabledLogicalElement.OtherEnabledState"}),
            VM(cat(nums(0, 10), {"11..32767", "32768..65535"})),
            VS({"Unknown", "Other", "Enabled", "Disabled", "Shutting Down", "Not Applicable",
                "Enabled but Offline", "In Test", "Deferred", "Quiesce", "Starting",
                "DMTF Reserved", "Vendor Reserved"})},
           U16(5)},
          {"OtherEnabledState", STR, {D(), MC({"CIM_EnabledLogicalElement.EnabledState"})}, none},
          {"RequestedState",
           U16T,
           {D(), MC({"CIM_EnabledLogicalElement.EnabledState"}),
            VM(cat({"0"}, cat(nums(2, 12), {"..", "32768..65535"}))),
            VS({"Unknown", "Enabled", "Disabled", "Shut Down", "No Change", "Offline", "Test",
                "Deferred", "Quiesce", "Reboot", "Reset", "Not Applicable", "DMTF Reserved",
                "Vendor Reserved"})},
           U16(12)},
          {"EnabledDefault",
           U16T,
           {D(), VM(enabledDefaultMap()), VS(enabledDefaultValues()), W(true)},
           U16(2)},
          {"TimeOfLastStateChange", DT, {D()}, none},
          {"AvailableRequestedStates",
           U16A,
           {D(),
            MC({"CIM_EnabledLogicalElement.RequestStateChange",
                "CIM_EnabledLogicalElementCapabilities.RequestedStatesSupported"}),
            VM({"2", "3", "4", "6", "7", "8", "9", "10", "11", ".."}),
            VS(cat(requestedStateValues, {"DMTF Reserved"}))},
           none},
          {"TransitioningToState",
           U16T,
           {D(),
            MC({"CIM_EnabledLogicalElement.RequestStateChange",
                "CIM_EnabledLogicalElement.RequestedState", "CIM_EnabledLogicalElement.EnabledState"}),
            VM(cat({"0"}, cat(nums(2, 12), {".."}))),
            VS({"Unknown", "Enabled", "Disabled", "Shut Down", "No Change", "Offline", "Test",
                "Defer", "Quiesce", "Reboot", "Reset", "Not Applicable", "DMTF Reserved"})},
           U16(12)}},
         {{"RequestStateChange",
           U32T,
           {D(), MC({"CIM_EnabledLogicalElement.RequestedState"}),
            VM(cat(nums(0, 6), {"..", "4096", "4097", "4098", "4099", "4100..32767",
                                "32768..65535"})),
            VS({"Completed with No Error", "Not Supported", "Unknown or Unspecified Error",
                "Cannot complete within Timeout Period", "Failed", "Invalid Parameter", "In Use",
                "DMTF Reserved", "Method Parameters Checked - Job Started",
                "Invalid State Transition", "Use of Timeout Parameter Not Supported", "Busy",
                "Method Reserved", "Vendor Specific"})},
           {{"RequestedState",
             U16T,
             nullptr,
             1,
             {D(), T("In"), MC({"CIM_EnabledLogicalElement.RequestedState"}),
              VM({"2", "3", "4", "6", "7", "8", "9", "10", "11", "..", "32768..65535"}),
              VS(cat(requestedStateValues, {"DMTF Reserved", "Vendor Reserved"}))}},
            {"Job", REF, "CIM_ConcreteJob", 2, {D(), Q("In", B(false)), T("Out")}},
            {"TimeoutPeriod", DT, nullptr, 1, {D(), T("In")}}}}}});

    all.push_back(
        {"CIM_System",
         "CIM_EnabledLogicalElement",
         coreClass("2.15.0"),
         {{"CreationClassName", STR, {D(), T("Key"), ML(256)}, none},
          {"Name", STR, {D(), T("Key"), ML(256), OV("Name")}, none},
          {"NameFormat", STR, {D(), ML(64)}, none},
          {"PrimaryOwnerName",
           STR,
           {D(), MS({"MIF.DMTF|General Information|001.3"}), ML(64), W(true)},
           none},
          {"PrimaryOwnerContact",
           STR,
           {D(), MS({"MIF.DMTF|General Information|001.4"}), ML(256), W(true)},
           none},
          {"Roles", STRA, {D(), W(true)}, none},
          {"OtherIdentifyingInfo",
           STRA,
           {IDX(), D(), ML(256), MC({"CIM_System.IdentifyingDescriptions"})},
           none},
          {"IdentifyingDescriptions",
           STRA,
           {IDX(), D(), MC({"CIM_System.OtherIdentifyingInfo"})},
           none}},
         {}});

    all.push_back(
        {"CIM_ComputerSystem",
         "CIM_System",
         {D(), Q("Umlpackagepath", S("CIM::System::SystemElements")), Q("Version", S("2.28.0"))},
         {{"NameFormat",
           STR,
           {D(), ML(64), OV("NameFormat"),
            VM({"Other", "IP", "Dial", "HID", "NWA", "HWA", "X25", "ISDN", "IPX", "DCC", "ICD",
                "E.164", "SNA", "OID/OSI", "WWN", "NAA", "UUID"})},
           none},
          {"Dedicated",
           U16A,
           {IDX(), D(),
            MS({"MIB.IETF|MIB-II.sysServices", "FC-GS.INCITS-T11 | Platform | PlatformType"}),
            MC({"CIM_ComputerSystem.OtherDedicatedDescriptions"}),
            VM(cat(nums(0, 38), {"..", "32568..65535"})), VS(dedicatedValues())},
           none},
          {"OtherDedicatedDescriptions",
           STRA,
           {IDX(), D(), MC({"CIM_ComputerSystem.Dedicated"})},
           none},
          {"ResetCapability",
           U16T,
           {D(), MS({"MIF.DMTF|System Hardware Security|001.4"}), VM(nums(1, 5)),
            VS({"Other", "Unknown", "Disabled", "Enabled", "Not Implemented"})},
           none},
          {"PowerManagementCapabilities",
           U16A,
           {DEP({"CIM_PowerManagementCapabilities.PowerCapabilities"}), D(),
            MS({"MIF.DMTF|System Power Controls|001.2"}), VM(nums(0, 7)),
            VS({"Unknown", "Not Supported", "Disabled", "Enabled",
                "Power Saving Modes Entered Automatically", "Power State Settable",
                "Power Cycling Supported", "Timed Power On Supported"})},
           none}},
         {{"SetPowerState",
           U32T,
           {DEP({"CIM_PowerManagementService.SetPowerState"}), D()},
           {{"PowerState",
             U32T,
             nullptr,
             1,
             {D(), T("In"), VM(nums(1, 8)),
              VS({"Full Power", "Power Save - Low Power Mode", "Power Save - Standby",
                  "Power Save - Other", "Power Cycle", "Power Off", "Hibernate", "Soft Off"})}},
            {"Time", DT, nullptr, 1, {D(), T("In")}}}}}});

    all.push_back(
        {"VANTOR_ComputerSystem",
         "CIM_ComputerSystem",
         {T("Vantor_base"),
          Q("Vantor_compatiblecimversions", L({"2.8.0", "2.9.0", "2.9.1", "2.10.0"})),
          Q("Vantor_version", S("0.1.0"))},
         {{"EnabledDefault",
           U16T,
           {D(), OV("EnabledDefault"), VM(enabledDefaultMap()), VS(enabledDefaultValues()),
            W(false)},
           none},
          {"PrimaryOwnerContact",
           STR,
           {D(), MS({"MIF.DMTF|General Information|001.4"}), ML(256),
            MC({"VANTOR_Location.VantorPrimaryOwnerContact"}), OV("PrimaryOwnerContact"),
            W(false)},
           none},
          {"PrimaryOwnerName",
           STR,
           {D(), MS({"MIF.DMTF|General Information|001.3"}), ML(64),
            MC({"VANTOR_Location.VantorPrimaryOwnerName"}), OV("PrimaryOwnerName"), W(false)},
           none},
          {"Roles", STRA, {D(), OV("Roles"), W(false)}, none},
          {"OperationalStatus",
           U16A,
           {IDX(), D(), MC({"CIM_ManagedSystemElement.StatusDescriptions"}),
            OV("OperationalStatus"),
            VM(cat(nums(0, 18), {"..", "0x8000", "0x8001", "0x8002", "0x8003", "0x8004",
                                 "0x8005", "0x8006", "0x8007", "0x8008", "0x8009.."})),
            VS(cat(opStatusValues(),
                   {"DMTF Reserved", "Removed", "Online", "Offline", "Rebooting", "Success",
                    "Failure", "Write Disabled", "Write Protected", "Not Ready",
                    "Vendor Reserved"}))},
           none}},
         {}});

    all.push_back(
        {"CIM_Message",
         "Indication",
         {D(), T("Exception"), T("Experimental"), T("Indication"), MC({"CIM_Error"}),
          Q("Umlpackagepath", S("CIM::Interop")), Q("Version", S("2.30.0"))},
         {{"OwningEntity", STR, {D(), MC({"CIM_Message.MessageID"}), T("Required")}, none},
          {"MessageID", STR, {D(), MC({"CIM_Message.OwningEntity"}), T("Required")}, none},
          {"ContinuedInNextMessage", BOOL, {D()}, none},
          {"Message", STR, {D(), MC({"CIM_Message.MessageArguments"}), T("Required")}, none},
          {"MessageArguments", STRA, {IDX(), D(), MC({"CIM_Message.Message"})}, none}},
         {}});

    all.push_back(
        {"CIM_Error",
         "CIM_Message",
         {D(), T("Exception"), T("Indication"), Q("Umlpackagepath", S("CIM::Interop")),
          Q("Version", S("2.30.0"))},
         {{"ErrorType",
           U16T,
           {D(), MC({"CIM_Error.OtherErrorType"}), VM(cat(nums(0, 10), {".."})),
            VS({"Unknown", "Other", "Communications Error", "Quality of Service Error",
                "Software Error", "Hardware Error", "Environmental Error", "Security Error",
                "Oversubscription Error", "Unavailable Resource Error",
                "Unsupported Operation Error", "DMTF Reserved"})},
           none},
          {"OtherErrorType", STR, {D(), MC({"CIM_Error.ErrorType"})}, none},
          {"PerceivedSeverity",
           U16T,
           {D(), MS({"Recommendation.ITU|X733.Perceived severity"}), VM(cat(nums(0, 7), {".."})),
            VS({"Unknown", "Other", "Information", "Degraded/Warning", "Minor", "Major",
                "Critical", "Fatal/NonRecoverable", "DMTF Reserved"})},
           none},
          {"ProbableCause",
           U16T,
           {D(),
            MS({"Recommendation.ITU|X733.Probable cause", "Recommendation.ITU|M3100.probableCause",
                "ITU-IANA-ALARM-TC"}),
            MC({"CIM_Error.ProbableCauseDescription"}), VM(cat(nums(0, 130), {".."})),
            VS(probableCauseValues())},
           none},
          {"ProbableCauseDescription", STR, {D(), MC({"CIM_Error.ProbableCause"})}, none},
          {"RecommendedActions", STRA, {D()}, none},
          {"ErrorSource", STR, {D(), MC({"CIM_Error.ErrorSourceFormat"})}, none},
          {"ErrorSourceFormat",
           U16T,
           {D(), MC({"CIM_Error.ErrorSource", "CIM_Error.OtherErrorSourceFormat"}),
            VM({"0", "1", "2", ".."}), VS({"Unknown", "Other", "CIMObjectPath", "DMTF Reserved"})},
           U16(0)},
          {"OtherErrorSourceFormat", STR, {D(), MC({"CIM_Error.ErrorSourceFormat"})}, none},
          {"CIMStatusCode",
           U32T,
           {D(), MS({"DSP0201.DMTF|ERROR.CODE|2.3", "DSP0200.DMTF|CIMError|1.3"}),
            MC({"CIM_Error.CIMStatusCodeDescription"}), VM(cat(nums(1, 29), {".."})),
            VS(statusCodeValues())},
           none},
          {"CIMStatusCodeDescription",
           STR,
           {D(), MS({"DSP0201.DMTF|ERROR.DESCRIPTION|2.3", "DSP0200.DMTF|CIMError|1.3"}),
            MC({"CIM_Error.CIMStatusCode"})},
           none}},
         {}});

    all.push_back(
        {"CIM_Job",
         "CIM_LogicalElement",
         coreClass("2.10.0"),
         {{"JobStatus", STR, {D(), MC({"CIM_ManagedSystemElement.OperationalStatus"})}, none},
          {"TimeSubmitted", DT, {D()}, none},
          {"ScheduledStartTime",
           DT,
           {DEP({"CIM_Job.RunMonth", "CIM_Job.RunDay", "CIM_Job.RunDayOfWeek",
                 "CIM_Job.RunStartInterval"}),
            D(), W(true)},
           none},
          {"StartTime", DT, {D()}, none},
          {"ElapsedTime", DT, {D()}, none},
          {"JobRunTimes", U32T, {D(), W(true)}, U32(1)},
          {"RunMonth",
           Type::TYPE_UINT8,
           {D(), MC({"CIM_Job.RunDay", "CIM_Job.RunDayOfWeek", "CIM_Job.RunStartInterval"}),
            VM(nums(0, 11)),
            VS({"January", "February", "March", "April", "May", "June", "July", "August",
                "September", "October", "November", "December"}),
            W(true)},
           none},
          {"RunDay",
           Type::TYPE_SINT8,
           {D(), Q("Maxvalue", I64(31)), Q("Minvalue", I64(-31)),
            MC({"CIM_Job.RunMonth", "CIM_Job.RunDayOfWeek", "CIM_Job.RunStartInterval"}),
            W(true)},
           none},
          {"RunDayOfWeek",
           Type::TYPE_SINT8,
           {D(), MC({"CIM_Job.RunMonth", "CIM_Job.RunDay", "CIM_Job.RunStartInterval"}),
            VM(nums(-7, 7)),
            VS({"-Saturday", "-Friday", "-Thursday", "-Wednesday", "-Tuesday", "-Monday",
                "-Sunday", "ExactDayOfMonth", "Sunday", "Monday", "Tuesday", "Wednesday",
                "Thursday", "Friday", "Saturday"}),
            W(true)},
           none},
          {"RunStartInterval",
           DT,
           {D(),
            MC({"CIM_Job.RunMonth", "CIM_Job.RunDay", "CIM_Job.RunDayOfWeek",
                "CIM_Job.RunStartInterval"}),
            W(true)},
           none},
          {"LocalOrUtcTime",
           U16T,
           {D(), VM({"1", "2"}), VS({"Local Time", "UTC Time"}), W(true)},
           none},
          {"UntilTime", DT, {D(), MC({"CIM_Job.LocalOrUtcTime"}), W(true)}, none},
          {"Notify", STR, {D(), W(true)}, none},
          {"Owner", STR, {D(), MC({"CIM_OwningJobElement"})}, none},
          {"Priority", U32T, {D(), W(true)}, none},
          {"PercentComplete",
           U16T,
           {D(), Q("Maxvalue", I64(101)), Q("Minvalue", I64(0)), Q("Punit", S("percent")),
            Q("Units", S("Percent"))},
           none},
          {"DeleteOnCompletion", BOOL, {D(), W(true)}, none},
          {"ErrorCode", U16T, {D(), MC({"CIM_Job.ErrorDescription"})}, none},
          {"ErrorDescription", STR, {D(), MC({"CIM_Job.ErrorCode"})}, none},
          {"RecoveryAction",
           U16T,
           {D(), MC({"CIM_Job.OtherRecoveryAction"}), VM(nums(0, 5)),
            VS({"Unknown", "Other", "Do Not Continue", "Continue With Next Job", "Re-run Job",
                "Run Recovery Job"})},
           none},
          {"OtherRecoveryAction", STR, {D(), MC({"CIM_Job.RecoveryAction"})}, none}},
         {{"KillJob",
           U32T,
           {DEP({"CIM_ConcreteJob.RequestStateChange()"}), D(),
            VM({"0", "1", "2", "3", "4", "6", "7", "..", "32768..65535"}),
            VS({"Success", "Not Supported", "Unknown", "Timeout", "Failed", "Access Denied",
                "Not Found", "DMTF Reserved", "Vendor Specific"})},
           {{"DeleteOnKill", BOOL, nullptr, 1, {D(), T("In")}}}}}});

    const Texts getErrorMap = cat(nums(0, 6), {"..", "32768..65535"});
    const Texts getErrorValues = {"Success", "Not Supported", "Unspecified Error", "Timeout",
                                  "Failed",  "Invalid Parameter", "Access Denied",
                                  "DMTF Reserved", "Vendor Specific"};
    const Texts resumeValues = {"Completed with No Error", "Unknown/Unspecified Error",
                                "The job has already timed out", "Failed",
                                "JobState not Query Pending", "DMTF Reserved", "Vendor specific"};
    all.push_back(
        {"CIM_ConcreteJob",
         "CIM_Job",
         {D(), MC({"CIM_Job.DeleteOnCompletion"}), Q("Umlpackagepath", S("CIM::Core::CoreElements")),
          Q("Version", S("2.34.0"))},
         {{"InstanceID", STR, {D(), T("Key"), OV("InstanceID")}, none},
          {"Name", STR, {D(), ML(1024), OV("Name"), T("Required")}, none},
          {"JobState",
           U16T,
           {D(), VM(cat(nums(2, 12), {"13..32767", "32768..65535"})),
            VS({"New", "Starting", "Running", "Suspended", "Shutting Down", "Completed",
                "Terminated", "Killed", "Exception", "Service", "Query Pending", "DMTF Reserved",
                "Vendor Reserved"})},
           none},
          {"TimeOfLastStateChange", DT, {D()}, none},
          {"TimeBeforeRemoval",
           DT,
           {D(), MC({"CIM_Job.DeleteOnCompletion"}), T("Required"), W(true)},
           S("00000000000500.000000:000")},
          {"JobInParameters", REF, {D(), T("Embeddedobject"), T("Experimental")}, none},
          {"JobOutParameters", REF, {D(), T("Embeddedobject"), T("Experimental")}, none},
          {"MethodName", STR, {D(), T("Experimental")}, none},
          {"DeleteOnCompletion",
           BOOL,
           {D(), T("Experimental"),
            MC({"CIM_ConcreteJob.TimeBeforeRemoval",
                "CIM_DiagnosticServiceJobCapabilities.CleanupInterval",
                "CIM_DiagnosticServiceJobCapabilities.DeleteJobSupported"}),
            OV("DeleteOnCompletion"), W(true)},
           none}},
         {{"GetError",
           U32T,
           {DEP({"CIM_ConcreteJob.GetErrors"}), D(), VM(getErrorMap), VS(getErrorValues)},
           {{"Error", REF, "CIM_Error", 2,
             {D(), Q("Embeddedinstance", S("CIM_Error")), T("Out")}}}},
          {"GetErrors",
           U32T,
           {D(), VM(getErrorMap), VS(getErrorValues)},
           {{"Errors", Type::TYPE_REFERENCE_ARRAY, "CIM_Error", 2,
             {D(), Q("Embeddedinstance", S("CIM_Error")), T("Out")}}}},
          {"RequestStateChange",
           U32T,
           {D(),
            VM(cat(nums(0, 6), {"..", "4096", "4097", "4098", "4099", "4100..32767",
                                "32768..65535"})),
            VS({"Completed with No Error", "Not Supported", "Unknown/Unspecified Error",
                "Can NOT complete within Timeout Period", "Failed", "Invalid Parameter", "In Use",
                "DMTF Reserved", "Method Parameters Checked - Transition Started",
                "Invalid State Transition", "Use of Timeout Parameter Not Supported", "Busy",
                "Method Reserved", "Vendor Specific"})},
           {{"RequestedState",
             U16T,
             nullptr,
             1,
             {D(), T("In"), VM(cat(nums(2, 6), {"7..32767", "32768..65535"})),
              VS({"Start", "Suspend", "Terminate", "Kill", "Service", "DMTF Reserved",
                  "Vendor Reserved"})}},
            {"TimeoutPeriod", DT, nullptr, 1, {D(), T("In")}}}},
          {"ResumeWithAction",
           U32T,
           {D(), T("Experimental"), VM(jobReturnMap()), VS(resumeValues)},
           {}},
          {"ResumeWithInput",
           U32T,
           {D(), T("Experimental"), VM({"0", "2", "3", "4", "5", "6", "..", "32768..65535"}),
            VS({"Completed with No Error", "Unknown/Unspecified Error",
                "The job has already timed out", "Failed", "Invalid Parameter",
                "JobState not Query Pending", "DMTF Reserved", "Vendor specific"})},
           {{"Inputs",
             STRA,
             nullptr,
             0,
             {D(),
              MC({"CIM_JobSettingData.DefaultInputValues", "CIM_JobSettingData.InteractiveTimeout",
                  "CIM_JobSettingData.ClientRetries",
                  "CIM_DiagnosticServiceJobCapabilities.ClientRetriesMax",
                  "CIM_DiagnosticServiceJobCapabilities.DefaultValuesSupported",
                  "CIM_DiagnosticTest.Characteristics"})}}}}}});

    all.push_back({"VANTOR_Error",
                   "CIM_Error",
                   {D(), T("Vantor_base"), T("Exception"), T("Experimental"), T("Indication")},
                   {},
                   {}});

    all.push_back(
        {"VANTOR_Log",
         "CIM_ManagedElement",
         {D(), T("Vantor_base"), Q("Vantor_compatiblecimversions", L({"2.10.0"})),
          Q("Vantor_version", S("0.1.0"))},
         {{"ElementName", STR, {D(), T("Key"), OV("ElementName")}, none},
          {"VantorSeverityId", STR, {D(), VM(severityMap()), VS(severityValues()), W(true)}, none},
          {"VantorSeverityMask",
           STRA,
           {D(), VM(severityMap()), VS(severityValues()), W(true)},
           none},
          {"VantorModulesRequested", STRA, {D(), W(true)}, none},
          {"VantorModulesAvailable", STRA, {D()}, none}},
         {}});

    return all;
}

}  // namespace modelfacts

#endif
