// The instance-data file of the simulated array, read with the SAX2 parser
// into plain records: classes holding instances holding properties. Nothing
// is interpreted; every field keeps the text of the file. Records are value
// types. The parser loads no external DTD, schema or entity: a file names no
// other file.
#ifndef COM_VANTOR_PELK_TIRSA_XMLREADER_XMLINSTANCEPARSER_H
#define COM_VANTOR_PELK_TIRSA_XMLREADER_XMLINSTANCEPARSER_H

#include <cstddef>
#include <string>
#include <vector>

#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/util/XercesDefs.hpp>

namespace com::vantor::pelk::tirsa::xmlreader {

// One copy in the process of each text given: the names, types and key
// texts of the records repeat a few texts thousands of times. Kept for the
// life of the process, as many as the instance data and the code name.
const std::string& sharedText(std::string text);

class XMLProperty {
public:
    XMLProperty();
    XMLProperty(const XMLProperty& other) = default;
    XMLProperty& operator=(const XMLProperty& other) = default;

    void SetName(std::string name) { this->name = &sharedText(std::move(name)); }
    void SetType(std::string type) { this->type = &sharedText(std::move(type)); }
    void SetIsKey(std::string isKey) { this->isKey = &sharedText(std::move(isKey)); }
    void SetValue(std::string value) { this->value = std::move(value); }
    void SetValues(std::vector<std::string> values) { this->values = std::move(values); }
    // Valid for the life of the process.
    const std::string& GetName() const { return *name; }
    const std::string& GetType() const { return *type; }
    const std::string& GetIsKey() const { return *isKey; }
    std::string GetValue() const { return value; }
    std::vector<std::string> GetValues() const { return values; }
    // False exactly for a "REFERENCE" whose value is "0": a reference that
    // names nothing.
    bool IsValid() const;
    void Print() const;
    void Clear();

private:
    const std::string* name;
    const std::string* type;
    const std::string* isKey;
    std::string value;
    std::vector<std::string> values;
};

class XMLInstance {
public:
    XMLInstance();
    XMLInstance(const XMLInstance& other) = default;
    XMLInstance& operator=(const XMLInstance& other) = default;

    void SetInstanceName(std::string name) { instanceName = std::move(name); }
    void SetLeafClass(std::string name) { leafClass = &sharedText(std::move(name)); }
    const std::string& GetInstanceName() const { return instanceName; }
    const std::string& GetLeafClass() const { return *leafClass; }
    void AddProperty(const XMLProperty& property)
    {
        properties.push_back(property);
        allValid = allValid && property.IsValid();
    }
    void AddProperty(std::string name, std::string type, std::string isKey, std::string value);
    const std::vector<XMLProperty>& GetXMLPropertyVector() const { return properties; }
    // Every property valid; true without properties. Known as properties
    // are added: every enumeration asks every record.
    bool IsValid() const { return allValid; }
    void Print() const;
    void Clear();

private:
    std::string instanceName;
    const std::string* leafClass;
    std::vector<XMLProperty> properties;
    bool allValid = true;
};

class XMLClass {
public:
    XMLClass();
    XMLClass(const XMLClass& other) = default;
    XMLClass(XMLClass&& other) = default;
    XMLClass& operator=(const XMLClass& other) = default;
    XMLClass& operator=(XMLClass&& other) = default;

    void SetClassName(std::string name) { className = std::move(name); }
    const std::string& GetClassName() const { return className; }
    void AddInstance(const XMLInstance& instance) { instances.push_back(instance); }
    // Removes a valid instance; an invalid one stays, with a log line. A
    // position past the end changes nothing.
    void RemoveInstance(std::size_t position);
    // Takes back an insertion or a removal, valid or not: the record at the
    // position (none past the end) goes, or comes in there.
    void InsertInstance(std::size_t position, XMLInstance instance);
    void DropInstance(std::size_t position);
    const std::vector<XMLInstance>& GetXMLInstanceVector() const { return instances; }
    void Print() const;
    void Clear();

private:
    std::string className;
    std::vector<XMLInstance> instances;
};

// Builds the records from the parser's events. Text is gathered per
// element: the parser may hand one text in several pieces (around entity
// references, at buffer ends).
class SAXInstanceHandler : public xercesc::DefaultHandler {
public:
    explicit SAXInstanceHandler(std::vector<XMLClass>* classes);

    void startElement(const XMLCh* uri, const XMLCh* localname, const XMLCh* qname,
                      const xercesc::Attributes& attrs) override;
    void endElement(const XMLCh* uri, const XMLCh* localname, const XMLCh* qname) override;
    void characters(const XMLCh* chars, XMLSize_t length) override;
    void warning(const xercesc::SAXParseException& e) override;
    void error(const xercesc::SAXParseException& e) override;
    void fatalError(const xercesc::SAXParseException& e) override;

    // UTF-16 to UTF-8; null gives the empty string.
    static std::string ConvertXMLCharStarToString(const XMLCh* text);
    static std::string ConvertXMLCharStarToString(const XMLCh* text, XMLSize_t length);

private:
    void report(const char* head, const xercesc::SAXParseException& e);

    std::vector<XMLClass>* output;
    bool inClass;
    bool inInstance;
    bool inProperty;
    bool inValue;
    XMLClass currentClass;
    XMLInstance currentInstance;
    XMLProperty currentProperty;
    std::vector<std::string> pendingValues;
    // Whether the text being read continues a run of the property's own
    // text, and whether the open Value has had any text.
    bool textRun;
    bool valueText;
    std::string valueBuffer;
    std::string propertyText;
};

class XMLInstanceParser {
public:
    // Result codes.
    enum { PARSE_OK = 0, PARSE_INIT_FAILED = 1, PARSE_ERRORS = 4, PARSE_OUT_OF_MEMORY = 5 };

    explicit XMLInstanceParser(const char* path);
    XMLInstanceParser(const XMLInstanceParser& other) = default;
    XMLInstanceParser& operator=(const XMLInstanceParser& other) = default;

    // Appends one XMLClass per Class element of the file; what was appended
    // before a failure stays.
    int ParseXMLInstanceFile(std::vector<XMLClass>* classes);
    // The same over a document held in memory; the path names it in the
    // messages.
    int ParseXMLInstanceBuffer(const char* bytes, std::size_t length,
                               std::vector<XMLClass>* classes);
    void DumpInstanceVector(std::vector<XMLClass>* classes);

private:
    int parse(const char* bytes, std::size_t length, bool fromMemory,
              std::vector<XMLClass>* classes);

    std::string path;
};

}  // namespace com::vantor::pelk::tirsa::xmlreader

#endif
