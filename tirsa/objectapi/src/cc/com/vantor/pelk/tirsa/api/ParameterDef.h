// com::vantor::pelk::tirsa::api::ParameterDef: the definition of one method
// parameter: name, type, qualifiers (found by name ignoring case) and the
// direction and required flags derived from them. Shared by every thread.
#ifndef COM_VANTOR_PELK_TIRSA_API_PARAMETERDEF_H
#define COM_VANTOR_PELK_TIRSA_API_PARAMETERDEF_H

#include "CI_AutoPtr_U.h"
#include "com/vantor/pelk/tirsa/api/MetaDef.h"

namespace com::vantor::pelk::tirsa::api {

class ConstQualifierIterator;
class Qualifier;
class Value;

class ParameterDef : public MetaDef {
public:
    static const char* const CLASS_NAME;  // "ParameterDef"

    // A parameter with neither the In nor the Out qualifier has mode 0.
    enum ParameterIoMode { PIOM_IN = 1, PIOM_OUT = 2, PIOM_INOUT = 3 };

    ParameterDef() = default;

    virtual bool hasQualifier(const Type::String& name) const = 0;
    // Exception (not found) when there is none of that name.
    virtual const Qualifier& getQualifier(const Type::String& name) const = 0;
    virtual const Qualifier* findQualifier(const Type::String& name) const = 0;
    virtual CI_AutoPtr_U<ConstQualifierIterator> getQualifiers() const = 0;
    // PIOM_IN, PIOM_OUT, PIOM_INOUT, or 0 for neither.
    virtual ParameterIoMode ioMode() const = 0;
    virtual bool isRequired() const = 0;
    virtual bool isLegal(const Value& val, bool allow_unassigned = false) const = 0;
    // The same definition object.
    virtual bool equals(const ParameterDef& other) const;
};

}  // namespace com::vantor::pelk::tirsa::api

#endif
