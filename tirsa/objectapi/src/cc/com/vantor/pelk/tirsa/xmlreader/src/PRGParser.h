// The simulated array's class-definition loader: reads a file in the
// registration-file form (a NameSpace, a QualifierDefList and a ClassList)
// into object-layer class definitions whose instances the simulated session
// enumerates and makes.
//
// The parser object holds nothing. Its registries (class keys, elements,
// definitions, qualifier definitions, inherited Key qualifiers) and the
// reading context are process-wide and unlocked: calls must not overlap.
// Every definition is built once per process and lives until it ends; a
// call returns all definitions built so far, in build order.
#ifndef COM_VANTOR_PELK_TIRSA_XMLREADER_PRGPARSER_H
#define COM_VANTOR_PELK_TIRSA_XMLREADER_PRGPARSER_H

#include <cstdint>
#include <string>
#include <vector>

#include "XMLWrapper.h"
#include "com/vantor/pelk/tirsa/api/Type.h"
#include "com/vantor/pelk/tirsa/api/Value.h"

namespace com::vantor::pelk::tirsa::api {
class ClassDef;
namespace meta {
class ClassDef;
class MethodDef;
class ParameterDef;
class PropertyDef;
class Qualifier;
}  // namespace meta
}  // namespace com::vantor::pelk::tirsa::api

namespace com::vantor::pelk::tirsa::xmlreader {

class PRGParser {
public:
    typedef std::vector<const api::ClassDef*> ClassDefList;

    PRGParser() = default;

    // Reads the file and stores its namespace in *nameSpace; the result
    // holds every definition of this process, this file's last.
    ClassDefList processPRGXML(std::string path, std::string* nameSpace);
    // Builds the class of the element (and a base not built yet).
    const api::meta::ClassDef* processClass(std::string key, XMLNode element);
    // Each builds a chain, head last in document order; null when empty.
    const api::meta::PropertyDef* processProperty(std::vector<XMLNode>* elements);
    const api::meta::MethodDef* processMethod(std::vector<XMLNode>* elements);
    const api::meta::ParameterDef* processParameter(std::vector<XMLNode>* elements);
    // True when a Qualifier names "Association", in any case.
    bool isAssociationExists(std::vector<XMLNode> qualifiers);

    api::Type::TypeE getPropertyDataType(std::string typeText);
    api::Type::TypeE getDefDataType(std::string name, std::string arrayText);
    // The scope and flavor bits of the elements' texts.
    uint32_t processQFlags(std::vector<XMLNode> elements);
    api::Value processQDefValue(std::string text, api::Type::TypeE type);
    const api::meta::Qualifier* processQualifier(std::vector<XMLNode> qualifiers);
    api::Value processClassValues(std::string name, std::vector<XMLNode> values,
                                  api::Type::TypeE type);

private:
    void processQualifierDef(const XMLNode& element);
};

}  // namespace com::vantor::pelk::tirsa::xmlreader

#endif
