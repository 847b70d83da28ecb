// com::vantor::pelk::tirsa::api::MethodDef: the definition of one method of
// a class: name, return type, parameters and qualifiers (both found by name
// ignoring case), and the check of a parameter set against the parameters.
// Listings are new iterators owned by the caller that borrow the definition.
// Shared by every thread.
#ifndef COM_VANTOR_PELK_TIRSA_API_METHODDEF_H
#define COM_VANTOR_PELK_TIRSA_API_METHODDEF_H

#include "CI_AutoPtr_U.h"
#include "com/vantor/pelk/tirsa/api/MetaDef.h"

namespace com::vantor::pelk::tirsa::api {

class ConstParameterDefIterator;
class ConstQualifierIterator;
class ParameterDef;
class ParameterSet;
class Qualifier;

class MethodDef : public MetaDef {
public:
    static const char* const CLASS_NAME;  // "MethodDef"

    MethodDef() = default;

    virtual bool hasParameter(const Type::String& name) const = 0;
    // Exception (not found) when there is none of that name.
    virtual const ParameterDef& getParameter(const Type::String& name) const = 0;
    virtual const ParameterDef* findParameter(const Type::String& name) const = 0;
    virtual CI_AutoPtr_U<ConstParameterDefIterator> getParameters() const = 0;
    virtual bool hasQualifier(const Type::String& name) const = 0;
    virtual const Qualifier& getQualifier(const Type::String& name) const = 0;
    virtual const Qualifier* findQualifier(const Type::String& name) const = 0;
    virtual CI_AutoPtr_U<ConstQualifierIterator> getQualifiers() const = 0;
    // Whether params meet the method's input (output false) or output
    // requirements; with throw_error one Exception names every fault.
    virtual bool isLegal(const ParameterSet& params, bool output, bool throw_error) const = 0;
    // The same definition object.
    virtual bool equals(const MethodDef& other) const;
};

}  // namespace com::vantor::pelk::tirsa::api

#endif
