// WsdlUtil: the stateless generator of the WSDL and XML Schema documents of
// CIM classes after the WS-CIM mapping. The schemas are built as element
// trees and printed compactly; the printer escapes the texts and attribute
// values it is handed, so the tree holds them as the metadata has them.
// Every operation is static and works only on its caller's tree and stream,
// so any number of threads may run them at once.
#ifndef WSDL_UTIL_H
#define WSDL_UTIL_H

#include <sstream>

#include "CI_AutoPtr_U.h"
#include "IWexaClass.h"
#include "Iterator.h"
#include "SOAPElement.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

class IWexaType;
class IWexaValue;
class WSDLFile;

namespace qumo {
class IMethodDef;
class IParameterDef;
class IPropertyDef;
}  // namespace qumo

class WsdlUtil {
public:
    typedef WXNSmrPtr<SOAPElement> ElementPtr;
    typedef WXNSmrPtr<IWexaClass> ClassPtr;
    typedef WXNSmrPtr<WXNValSlist<ClassPtr> > ClassList;

    // Type names: "cim:cimReference" for a reference, the table's name for
    // an atomic type (any letter case), "xs:anyType" for an embedded
    // object, "NA" otherwise. The array flag plays no part.
    static WXNString getWsXsType(const IWexaType& type);
    static WXNString getWsCimType(const IWexaType& type);

    static void addElementAttribute(ElementPtr& parent, const WXNString& name, const WXNString& value);
    static void addElement(ElementPtr& parent, const WXNString& name, const WXNString& type);
    static void addAnyAttributeChildElement(ElementPtr& parent);
    // Empty bounds write no facet.
    static void addSimpleTypeRestrictionChildElement(ElementPtr& parent, const IWexaType& type,
                                                     const WXNString& lower, const WXNString& upper);
    static void addRestrictionEnumerationChildElement(ElementPtr& parent, const IWexaType& type,
                                                      const IWexaValue& values, bool addWildcard,
                                                      bool addLength, long length);
    static void addRestrictionValueMapChildElement(ElementPtr& parent, const IWexaType& type,
                                                   const IWexaValue& valueMap, bool addLength,
                                                   long length);
    static void addRestrictionMaxLenChildElement(ElementPtr& parent, const IWexaType& type,
                                                 const IWexaValue& maxLen);

    // The stand-alone schema document of the one class of the list.
    static bool streamXsdDefinitions(std::stringstream& out, const WXNString& url,
                                     const ClassList& classes);
    // The schema of a WSDL types section; false (nothing written) for a
    // null class.
    static bool streamXsdDefinition(std::stringstream& out, const ClassPtr& cls);
    // The WSDL document of the one class of the list.
    static bool streamDefinitions(std::stringstream& out, const WXNString& url,
                                  const WXNString& nameSpace, const ClassList& classes);
    static void enumerateExtrinsicsMethods(IMethodDefIteratorRef methods, WSDLFile& document);

    static void addClassDefElement(ElementPtr& root, const ClassPtr& cls, bool bindNamespaces);
    static void addClassStructureElement(ElementPtr& parent, const ClassPtr& cls);
    static void addMethodsElement(ElementPtr& parent, const ClassPtr& cls);
    static void addMethodElement(ElementPtr& parent, const qumo::IMethodDef& method);
    static void addMethodParamterElement(ElementPtr& parent, const qumo::IParameterDef& parameter);
    static void addMethodParamterTypeElement(ElementPtr& element,
                                             const qumo::IParameterDef& parameter);
    static void addPropertyElement(ElementPtr& parent, const qumo::IPropertyDef& property);
    static void addPropertyTypeElement(ElementPtr& element, const qumo::IPropertyDef& property);
    static void addElementAttributeMinMaxOccurs(ElementPtr& reference,
                                                const qumo::IPropertyDef& property);
    static void addOpenContentChildElement(ElementPtr& parent);
    static void addImportEelement(ElementPtr& parent, const WXNString& nameSpace,
                                  const WXNString& schemaLocation);

private:
    WsdlUtil() = delete;
};

#endif
