#include "com/vantor/pelk/tirsa/api/ClassDef.h"

#include "com/vantor/pelk/tirsa/serial/Element.h"

namespace com::vantor::pelk::tirsa::api {

const char* const ClassDef::CLASS_NAME = "ClassDef";
const char* const ClassDef::FQN_DELIM = ":";

ClassDef::~ClassDef() { serial::Element::forget(*this); }

bool ClassDef::isA(const ClassDef& other) const
{
    if (getName() == other.getName())
        return true;
    const ClassDef* super = findSuperClass();
    return super != nullptr && super->isA(other);
}

bool ClassDef::equals(const ClassDef& other) const
{
    return this == &other;
}

Type::String ClassDef::getFqName(const Type::String& name, const Type::String& ns_name)
{
    Type::String fq;
    fq.reserve(ns_name.size() + 1 + name.size());
    fq.append(ns_name).append(FQN_DELIM).append(name);
    return fq;
}

bool ClassDef::parseFqName(const Type::String& fq, Type::String& name, Type::String& ns_name)
{
    const Type::String::size_type delim = fq.find(FQN_DELIM[0]);
    if (delim == Type::String::npos) {
        ns_name.clear();
        name = fq;
        return false;
    }
    // fq may be one of the outputs.
    Type::String ns = fq.substr(0, delim);
    name = fq.substr(delim + 1);
    ns_name.swap(ns);
    return true;
}

}  // namespace com::vantor::pelk::tirsa::api
