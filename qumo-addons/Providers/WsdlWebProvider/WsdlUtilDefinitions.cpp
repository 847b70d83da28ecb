// The WSDL half of WsdlUtil: the document of a class around its schema.
#include <sstream>
#include <string>

#include "IMethodDef.h"
#include "IParameterDef.h"
#include "IQualifier.h"
#include "IQualifierDef.h"
#include "IWexaValue.h"
#include "WSDLFile.h"
#include "WsdlUtil.h"

namespace {

// The text of the last valued Description among the element's own
// qualifiers; empty when there is none.
WXNString documentationOf(IQualifierIteratorRef qualifiers)
{
    WXNString text;
    while (qualifiers->hasNext()) {
        const qumo::IQualifier& q = qualifiers->next();
        if (q.hasValue() && q.getDefinition().getName().equalsIgnoreCase("Description"))
            text = q.getValue().toString();
    }
    return text;
}

}  // namespace

bool WsdlUtil::streamDefinitions(std::stringstream& out, const WXNString& url,
                                 const WXNString& nameSpace, const ClassList& classes)
{
    ClassPtr cls;
    if (!classes.IsNull()) {
        WXNValSlistIterator<ClassPtr> it(*classes);
        if (it())
            cls = it.key();
    }
    if (cls.IsNull())
        return true;
    std::stringstream schema;
    streamXsdDefinition(schema, cls);
    WSDLFile document(cls->getName(), url, nameSpace, schema.str().c_str());
    document.setDocumentation(documentationOf(cls->getQualifiers(false)));
    enumerateExtrinsicsMethods(cls->getMethodDefs(true), document);
    const WXNString text = document.toString(false);
    out.write(text.data(), static_cast<std::streamsize>(text.length()));
    return true;
}

void WsdlUtil::enumerateExtrinsicsMethods(IMethodDefIteratorRef methods, WSDLFile& document)
{
    while (methods->hasNext()) {
        const qumo::IMethodDef& method = methods->next();
        const WXNString documentation = documentationOf(method.getQualifiers(false));
        IParameterDefIteratorRef parameters = method.getParameterDefs();
        document.addMessage(method.getName(), parameters->hasNext(), documentation);
    }
}
