// com::vantor::pelk::tirsa::oopp::meta::ClassDef: a class definition read
// from a registration file for the proxy side. It owns everything its
// chains are made of (qualifiers, properties, methods, parameters) and
// shares the qualifier definitions of the file it came from, so deleting
// it frees them; the base and reference classes are borrowed and must
// outlive it. A leaf class's instances are collected from, and made for,
// the session asked. Immutable after construction; shared by every thread.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_META_SRC_CLASSDEF_H
#define COM_VANTOR_PELK_TIRSA_OOPP_META_SRC_CLASSDEF_H

#include <memory>
#include <string>
#include <vector>

#include "com/vantor/pelk/tirsa/api/meta/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/meta/MethodDef.h"
#include "com/vantor/pelk/tirsa/api/meta/ParameterDef.h"
#include "com/vantor/pelk/tirsa/api/meta/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/meta/Qualifier.h"
#include "com/vantor/pelk/tirsa/api/meta/QualifierDef.h"

namespace com::vantor::pelk::tirsa::oopp::meta {

class ClassDef : public api::meta::ClassDef {
public:
    static const char* const CLASS_NAME;  // "ClassDef"

    // The qualifier definitions of one file, shared by its classes.
    typedef std::vector<std::unique_ptr<const api::meta::QualifierDef>> QualifierDefs;
    // What one class's chains are made of.
    struct Members {
        std::vector<std::unique_ptr<const api::meta::Qualifier>> qualifiers;
        std::vector<std::unique_ptr<const api::meta::PropertyDef>> properties;
        std::vector<std::unique_ptr<const api::meta::ParameterDef>> parameters;
        std::vector<std::unique_ptr<const api::meta::MethodDef>> methods;
        std::shared_ptr<const QualifierDefs> qualifierDefs;
    };

    // base is never null (a root class has one of the object layer's
    // roots); a leaf's name is qualified ("ns:Name"). flags: 0x10 the class
    // may be created explicitly, 0x1 collected asynchronously. LogicException
    // when the name and is_leaf disagree (a plain name with a colon).
    ClassDef(const api::ClassDef& base, const std::string& name, const api::meta::Qualifier* quals,
             const api::meta::PropertyDef* props, const api::meta::MethodDef* meths,
             unsigned long flags, bool is_leaf, std::unique_ptr<Members> members);
    ClassDef(const ClassDef&) = delete;
    ClassDef& operator=(const ClassDef&) = delete;
    ~ClassDef() override;

    // What the session makes of this class and the properties.
    bexl::mem::RcoRef<api::Instance> createInstance(
        const api::SessionRef& session, const api::PropertySet& properties,
        const api::PropertySet& constraints) const override;
    // Deletes the session's instance of this class with these keys.
    void deleteInstance(const api::SessionRef& session,
                        const api::PropertySet& keyProps) const override;

private:
    const std::unique_ptr<Members> members;
};

}  // namespace com::vantor::pelk::tirsa::oopp::meta

#endif
