// The CIM-XML document the reading benchmarks parse: an EnumerateInstances
// response of disk instances, at least so many instances and so many bytes.
#ifndef CIM_BENCH_DOCUMENT_H
#define CIM_BENCH_DOCUMENT_H

#include <cstddef>
#include <string>

inline std::string cimBenchDocument(int instances, size_t minBytes)
{
    std::string d =
        "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
        "<CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.0\">\n"
        "<MESSAGE ID=\"1001\" PROTOCOLVERSION=\"1.0\">\n<SIMPLERSP>\n"
        "<IMETHODRESPONSE NAME=\"EnumerateInstances\">\n<IRETURNVALUE>\n";
    for (int n = 0; n < instances || d.size() < minBytes; ++n) {
        const std::string id = std::to_string(n);
        d += "<VALUE.NAMEDINSTANCE>\n"
             " <INSTANCENAME CLASSNAME=\"Qumo_BenchDisk\">\n"
             "  <KEYBINDING NAME=\"DeviceID\"><KEYVALUE VALUETYPE=\"string\">disk-" + id +
             "</KEYVALUE></KEYBINDING>\n"
             "  <KEYBINDING NAME=\"SystemName\"><KEYVALUE VALUETYPE=\"string\">array-07"
             "</KEYVALUE></KEYBINDING>\n"
             " </INSTANCENAME>\n"
             " <INSTANCE CLASSNAME=\"Qumo_BenchDisk\">\n"
             "  <PROPERTY NAME=\"DeviceID\" TYPE=\"string\"><VALUE>disk-" + id +
             "</VALUE></PROPERTY>\n"
             "  <PROPERTY NAME=\"SystemName\" TYPE=\"string\"><VALUE>array-07</VALUE></PROPERTY>\n"
             "  <PROPERTY NAME=\"ElementName\" TYPE=\"string\"><VALUE>Disk &quot;" + id +
             "&quot; in enclosure 3</VALUE></PROPERTY>\n"
             "  <PROPERTY NAME=\"BlockSize\" TYPE=\"uint64\"><VALUE>512</VALUE></PROPERTY>\n"
             "  <PROPERTY NAME=\"NumberOfBlocks\" TYPE=\"uint64\"><VALUE>" +
             std::to_string(1953525168ULL + n) + "</VALUE></PROPERTY>\n"
             "  <PROPERTY NAME=\"HealthState\" TYPE=\"uint16\"><VALUE>5</VALUE></PROPERTY>\n"
             "  <PROPERTY.ARRAY NAME=\"OperationalStatus\" TYPE=\"uint16\">"
             "<VALUE.ARRAY><VALUE>2</VALUE><VALUE>32768</VALUE></VALUE.ARRAY></PROPERTY.ARRAY>\n"
             "  <PROPERTY NAME=\"InstallDate\" TYPE=\"datetime\">"
             "<VALUE>20260101120000.000000+000</VALUE></PROPERTY>\n"
             "  <PROPERTY NAME=\"Caption\" TYPE=\"string\" PROPAGATED=\"true\"></PROPERTY>\n"
             " </INSTANCE>\n"
             "</VALUE.NAMEDINSTANCE>\n";
    }
    d += "</IRETURNVALUE>\n</IMETHODRESPONSE>\n</SIMPLERSP>\n</MESSAGE>\n</CIM>\n";
    return d;
}

#endif
