#include "XMLInstanceParser.h"
#include "XMLWrapper.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <sstream>
#include <unordered_set>

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/sax2/Attributes.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "XmlReaderLog.h"

namespace com::vantor::pelk::tirsa::xmlreader {

namespace blog = com::vantor::pelk::bexl::log;
using xercesc::XMLUni;

namespace {

void logInfo(const std::string& text)
{
    xmlreaderLog(blog::Severity_INFO, __FILE__, __LINE__, text);
}

void logError(const std::string& text)
{
    xmlreaderLog(blog::Severity_ERROR, __FILE__, __LINE__, text);
}

const char* const INIT_NAME = "initname";
const XMLSize_t ENTITY_EXPANSION_LIMIT = 10000;

}  // namespace

// ---------------------------------------------------------------- records

const std::string& sharedText(std::string text)
{
    static std::mutex lock;
    // Never erased: what a record points to lives on.
    static std::unordered_set<std::string>* const texts = new std::unordered_set<std::string>;
    const std::lock_guard<std::mutex> hold(lock);
    return *texts->insert(std::move(text)).first;
}

XMLProperty::XMLProperty()
    : name(&sharedText(INIT_NAME)), type(&sharedText("inittype")), isKey(&sharedText("FALSE")),
      value("initvalue")
{
}

bool XMLProperty::IsValid() const
{
    return !(*type == "REFERENCE" && value == "0");
}

void XMLProperty::Print() const
{
    logInfo("  name : " + *name);
    logInfo("  type : " + *type);
    logInfo("  isKey: " + *isKey);
    logInfo("  value: " + value);
    logInfo("  values: " + std::to_string(values.size()));
}

void XMLProperty::Clear()
{
    name = &sharedText(std::string());
    type = name;
    isKey = &sharedText("FALSE");
    value.clear();
    values.clear();
}

XMLInstance::XMLInstance() : instanceName(INIT_NAME), leafClass(&sharedText(INIT_NAME)) {}

void XMLInstance::AddProperty(std::string name, std::string type, std::string isKey,
                              std::string value)
{
    XMLProperty p;
    p.SetName(std::move(name));
    p.SetType(std::move(type));
    p.SetIsKey(std::move(isKey));
    p.SetValue(std::move(value));
    allValid = allValid && p.IsValid();
    properties.push_back(std::move(p));
}


void XMLInstance::Print() const
{
    logInfo("");
    logInfo("******* Instance *******");
    logInfo("instanceName: " + instanceName);
    logInfo("leafClass   : " + *leafClass);
    for (const XMLProperty& p : properties) {
        logInfo("  ** Property **");
        p.Print();
    }
}

void XMLInstance::Clear()
{
    instanceName.clear();
    leafClass = &sharedText(std::string());
    properties.clear();
    allValid = true;
}

XMLClass::XMLClass() : className(INIT_NAME) {}

void XMLClass::RemoveInstance(std::size_t position)
{
    if (position >= instances.size())
        return;
    if (!instances[position].IsValid()) {
        logInfo("Error: Cannot delete the XMLInstance from XMLClass!");
        return;
    }
    instances.erase(instances.begin() + static_cast<std::ptrdiff_t>(position));
}

void XMLClass::InsertInstance(std::size_t position, XMLInstance instance)
{
    position = std::min(position, instances.size());
    instances.insert(instances.begin() + static_cast<std::ptrdiff_t>(position), std::move(instance));
}

void XMLClass::DropInstance(std::size_t position)
{
    if (position < instances.size())
        instances.erase(instances.begin() + static_cast<std::ptrdiff_t>(position));
}

void XMLClass::Print() const
{
    logInfo("");
    logInfo("******* Class *******");
    logInfo("className   : " + className);
    for (const XMLInstance& i : instances) {
        logInfo("  ** Instance **");
        i.Print();
    }
}

void XMLClass::Clear()
{
    className.clear();
    instances.clear();
}

// ---------------------------------------------------------------- handler

SAXInstanceHandler::SAXInstanceHandler(std::vector<XMLClass>* classes)
    : output(classes),
      inClass(false),
      inInstance(false),
      inProperty(false),
      inValue(false),
      textRun(false),
      valueText(false)
{
    currentClass.Clear();
    currentInstance.Clear();
    currentProperty.Clear();
}

std::string SAXInstanceHandler::ConvertXMLCharStarToString(const XMLCh* text)
{
    if (text == nullptr)
        return std::string();
    return ConvertXMLCharStarToString(text, xercesc::XMLString::stringLen(text));
}

std::string SAXInstanceHandler::ConvertXMLCharStarToString(const XMLCh* text, XMLSize_t length)
{
    return narrow(text, length);
}

void SAXInstanceHandler::startElement(const XMLCh*, const XMLCh*, const XMLCh* qname,
                                      const xercesc::Attributes& attrs)
{
    textRun = false;
    const std::string name = ConvertXMLCharStarToString(qname);
    if (!inClass) {
        if (name == "Class") {
            inClass = true;
            currentClass.Clear();
        }
    } else if (!inInstance) {
        if (name == "Instance") {
            inInstance = true;
            currentInstance.Clear();
        }
    } else if (!inProperty) {
        if (name == "Property") {
            inProperty = true;
            inValue = false;
            currentProperty.Clear();
            pendingValues.clear();
            propertyText.clear();
        }
    } else if (name == "Value") {
        // A Value inside a Value goes on with the outer one's element.
        if (!inValue) {
            valueBuffer.clear();
            valueText = false;
        }
        inValue = true;
    }
    if (!inClass && !inInstance && !inProperty)
        return;
    for (XMLSize_t i = 0; i < attrs.getLength(); ++i) {
        const std::string attr = ConvertXMLCharStarToString(attrs.getLocalName(i));
        if (inProperty) {
            if (attr == "Name")
                currentProperty.SetName(ConvertXMLCharStarToString(attrs.getValue(i)));
            else if (attr == "Type")
                currentProperty.SetType(ConvertXMLCharStarToString(attrs.getValue(i)));
            else if (attr == "IsKey")
                currentProperty.SetIsKey(ConvertXMLCharStarToString(attrs.getValue(i)));
        } else if (inInstance) {
            if (attr == "Name")
                currentInstance.SetInstanceName(ConvertXMLCharStarToString(attrs.getValue(i)));
            else if (attr == "LeafClass")
                currentInstance.SetLeafClass(ConvertXMLCharStarToString(attrs.getValue(i)));
        } else if (attr == "Name") {
            currentClass.SetClassName(ConvertXMLCharStarToString(attrs.getValue(i)));
        }
    }
}

void SAXInstanceHandler::endElement(const XMLCh*, const XMLCh*, const XMLCh* qname)
{
    textRun = false;
    const std::string name = ConvertXMLCharStarToString(qname);
    if (name == "Class" && inClass) {
        inClass = false;
        output->push_back(currentClass);
    } else if (name == "Instance" && inClass && inInstance) {
        inInstance = false;
        currentClass.AddInstance(currentInstance);
    } else if (name == "Property" && inClass && inInstance && inProperty) {
        inProperty = false;
        currentProperty.SetValue(propertyText);
        if (!pendingValues.empty()) {
            currentProperty.SetValues(pendingValues);
            pendingValues.clear();
        }
        currentInstance.AddProperty(currentProperty);
    } else if (name == "Value" && inClass && inInstance && inProperty) {
        if (inValue && valueText)
            pendingValues.push_back(valueBuffer);
        inValue = false;
        valueText = false;
    }
}

void SAXInstanceHandler::characters(const XMLCh* chars, XMLSize_t length)
{
    if (!inProperty)
        return;
    const std::string chunk = ConvertXMLCharStarToString(chars, length);
    if (inValue) {
        valueBuffer += chunk;
        valueText = true;
        return;
    }
    // The property's value is its last run of own text, whole.
    if (!textRun)
        propertyText.clear();
    propertyText += chunk;
    textRun = true;
}

void SAXInstanceHandler::report(const char* head, const xercesc::SAXParseException& e)
{
    std::ostringstream text;
    text << head << ConvertXMLCharStarToString(e.getSystemId()) << ", line " << e.getLineNumber()
         << ", char " << e.getColumnNumber()
         << "\n  Message: " << ConvertXMLCharStarToString(e.getMessage());
    logError(text.str());
}

void SAXInstanceHandler::warning(const xercesc::SAXParseException& e)
{
    report("\nWarning at file ", e);
}

void SAXInstanceHandler::error(const xercesc::SAXParseException& e)
{
    report("\nError at file ", e);
}

void SAXInstanceHandler::fatalError(const xercesc::SAXParseException& e)
{
    report("\nFatal Error at file ", e);
}

// ---------------------------------------------------------------- driver

XMLInstanceParser::XMLInstanceParser(const char* path) : path(path != nullptr ? path : "") {}

int XMLInstanceParser::ParseXMLInstanceFile(std::vector<XMLClass>* classes)
{
    return parse(nullptr, 0, false, classes);
}

int XMLInstanceParser::ParseXMLInstanceBuffer(const char* bytes, std::size_t length,
                                              std::vector<XMLClass>* classes)
{
    return parse(bytes, length, true, classes);
}

int XMLInstanceParser::parse(const char* bytes, std::size_t length, bool fromMemory,
                             std::vector<XMLClass>* classes)
{
    try {
        xercesc::XMLPlatformUtils::Initialize();
    } catch (const xercesc::XMLException& e) {
        logError("Error during initialization! :\n" +
              SAXInstanceHandler::ConvertXMLCharStarToString(e.getMessage()));
        return PARSE_INIT_FAILED;
    }
    struct Terminate {
        ~Terminate() { xercesc::XMLPlatformUtils::Terminate(); }
    } terminate;

    int code = PARSE_OK;
    try {
        xercesc::SecurityManager security;
        std::unique_ptr<xercesc::SAX2XMLReader> reader(xercesc::XMLReaderFactory::createXMLReader());
        reader->setFeature(XMLUni::fgSAX2CoreValidation, false);
        reader->setFeature(XMLUni::fgXercesLoadExternalDTD, false);
        reader->setFeature(XMLUni::fgSAX2CoreNameSpaces, true);
        reader->setFeature(XMLUni::fgXercesSchema, true);
        reader->setFeature(XMLUni::fgXercesSchemaFullChecking, false);
        reader->setFeature(XMLUni::fgSAX2CoreNameSpacePrefixes, false);
        // The file may name no other file: no schema hints, no external
        // entities. Expansions of the document's own entities are bounded
        // (the predefined ones and character references do not count).
        reader->setFeature(XMLUni::fgXercesLoadSchema, false);
        reader->setFeature(XMLUni::fgXercesDisableDefaultEntityResolution, true);
        security.setEntityExpansionLimit(ENTITY_EXPANSION_LIMIT);
        reader->setProperty(XMLUni::fgXercesSecurityManager, &security);

        SAXInstanceHandler handler(classes);
        reader->setContentHandler(&handler);
        reader->setErrorHandler(&handler);
        if (fromMemory) {
            xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(bytes), length,
                                              path.c_str(), false);
            reader->parse(source);
        } else {
            reader->parse(path.c_str());
        }
        code = reader->getErrorCount() < 1 ? PARSE_OK : PARSE_ERRORS;
    } catch (const xercesc::OutOfMemoryException&) {
        logError("OutOfMemoryException");
        code = PARSE_OUT_OF_MEMORY;
    } catch (const xercesc::XMLException& e) {
        logError("\nAn error occurred\n  Error: " +
              SAXInstanceHandler::ConvertXMLCharStarToString(e.getMessage()) + "\n");
        code = PARSE_ERRORS;
    }
    return code;
}

void XMLInstanceParser::DumpInstanceVector(std::vector<XMLClass>* classes)
{
    logInfo("dumping xmlClasses vector!!");
    for (const XMLClass& c : *classes)
        c.Print();
}

}  // namespace com::vantor::pelk::tirsa::xmlreader
