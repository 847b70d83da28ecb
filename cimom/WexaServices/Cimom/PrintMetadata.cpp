#include "PrintMetadata.h"

#include "IQualifier.h"
#include "IQualifierDef.h"
#include "IWexaValue.h"

namespace qumo {
namespace cimom {
namespace test {

namespace {

// The printers show the class as the server serves it: own and inherited
// definitions and qualifiers alike.
const bool INHERITED = true;

std::ostream& put(std::ostream& os, const WXNString& s)
{
    return os.write(s.data() == nullptr ? "" : s.data(), static_cast<std::streamsize>(s.length()));
}

WXNString nested(const WXNString& indent)
{
    WXNString deeper(indent);
    deeper += "  ";
    return deeper;
}

}  // namespace

void PrintMetadata::classDef(std::ostream& os, const IWexaClass& cls, const WXNString& indent)
{
    const WXNString name = cls.getName();
    const WXNString inner = nested(indent);
    put(put(os, indent) << "**Class ", name) << '\n';
    qualifiers(os, cls, inner);
    propertyDefs(os, cls, inner);
    methodDefs(os, cls, inner);
    put(put(os, indent) << "**end class ", name) << '\n';
    put(os, indent) << '\n';
}

void PrintMetadata::propertyDefs(std::ostream& os, const IWexaClass& cls, const WXNString& indent)
{
    const WXNString inner = nested(indent);
    put(os, indent) << "**Properties:\n";
    IPropertyDefIteratorRef defs = cls.getPropertyDefs(INHERITED);
    while (defs->hasNext())
        propertyDef(os, defs->next(), inner);
    put(os, indent) << "**end properties\n";
}

void PrintMetadata::propertyDef(std::ostream& os, const qumo::IPropertyDef& def, const WXNString& indent)
{
    put(put(put(os, indent) << "**Property name=", def.getName()) << " type=", def.getType().getName())
        << '\n';
    qualifiers(os, def, nested(indent));
}

void PrintMetadata::methodDefs(std::ostream& os, const IWexaClass& cls, const WXNString& indent)
{
    const WXNString inner = nested(indent);
    put(os, indent) << "**Methods:\n";
    IMethodDefIteratorRef defs = cls.getMethodDefs(INHERITED);
    while (defs->hasNext())
        methodDef(os, defs->next(), inner);
    put(os, indent) << "**end methods\n";
}

void PrintMetadata::methodDef(std::ostream& os, const qumo::IMethodDef& def, const WXNString& indent)
{
    const WXNString inner = nested(indent);
    put(put(os, indent) << "**Method ", def.getName()) << '\n';
    qualifiers(os, def, inner);
    parameterDefs(os, def, inner);
    put(os << "method return type=", def.getType().getName()) << '\n';
    put(put(os, indent) << "**end method ", def.getName()) << '\n';
}

void PrintMetadata::parameterDefs(std::ostream& os, const qumo::IMethodDef& def, const WXNString& indent)
{
    const WXNString inner = nested(indent);
    put(os, indent) << "**Parameters:\n";
    IParameterDefIteratorRef defs = def.getParameterDefs();
    while (defs->hasNext())
        parameterDef(os, defs->next(), inner);
    put(os, indent) << "**end parameters\n";
}

void PrintMetadata::parameterDef(std::ostream& os, const qumo::IParameterDef& def, const WXNString& indent)
{
    put(put(os, indent) << "**Parameter ", def.getName()) << '\n';
    qualifiers(os, def, nested(indent));
    put(os << "parameter type=", def.getType().getName()) << '\n';
    put(put(os, indent) << "**end parameter ", def.getName()) << '\n';
}

void PrintMetadata::qualifiers(std::ostream& os, const qumo::IQualified& element, const WXNString& indent)
{
    IQualifierIteratorRef quals = element.getQualifiers(INHERITED);
    while (quals->hasNext()) {
        const qumo::IQualifier& q = quals->next();
        put(put(os, indent) << "qual name=", q.getDefinition().getName());
        if (q.hasValue())
            put(os << ", value=", q.getValue().getAsString());
        os << '\n';
    }
}

}  // namespace test
}  // namespace cimom
}  // namespace qumo
