#include "WexaClassTest.h"

#include <cstring>
#include <iostream>

#include "IMethodDef.h"
#include "IParameterDef.h"
#include "IPropertyDef.h"

namespace qumo {

namespace {

// Own and inherited definitions alike: the class as the server serves it.
const bool INHERITED = true;

std::ostream& put(std::ostream& os, const WXNString& s)
{
    return os.write(s.data() == nullptr ? "" : s.data(), static_cast<std::streamsize>(s.length()));
}

// The trace names this file without the build's directories.
const char* sourceFileName()
{
    const char* slash = std::strrchr(__FILE__, '/');
    return slash == nullptr ? __FILE__ : slash + 1;
}

void typedLine(std::ostream& os, const IWexaType& type, const WXNString& name)
{
    put(put(os << "  ", type.getName()) << ' ', name) << '\n';
}

}  // namespace

void WexaClassTest::test(WXNSmrPtr<IWexaClass> cls)
{
    std::ostream& os = std::cout;
    const WXNString className = cls->getName();
    os << '\n';
    put(os << "***Testing     ", className) << "*** - output generated in " << sourceFileName() << '\n';

    os << "*** Properties:\n";
    StringIteratorRef propertyNames = cls->getPropertyDefNames(INHERITED);
    while (propertyNames->hasNext()) {
        const WXNString name = propertyNames->next();
        const qumo::IPropertyDef* def = cls->findPropertyDef(name, INHERITED);
        if (def != nullptr)
            typedLine(os, def->getType(), def->getName());
    }

    os << "\n*** Methods:\n";
    StringIteratorRef methodNames = cls->getMethodDefNames(INHERITED);
    while (methodNames->hasNext()) {
        const qumo::IMethodDef* method = cls->findMethodDef(methodNames->next(), INHERITED);
        if (method == nullptr)
            continue;
        typedLine(os, method->getType(), method->getName());
        IParameterDefIteratorRef parameters = method->getParameterDefs();
        while (parameters->hasNext()) {
            const qumo::IParameterDef& p = parameters->next();
            typedLine(os, p.getType(), p.getName());
        }
    }

    put(os << "\n***End test of ", className) << "\n\n";
    os.flush();
}

}  // namespace qumo
