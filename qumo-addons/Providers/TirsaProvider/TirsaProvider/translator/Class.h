// Class metadata from the server's model to the object layer's.
//
// C::Class::n2f finds the object-layer definition a server request names,
// or builds a new one from a server class (for object-layer code that is
// served by a server provider). The built definitions are the object
// layer's meta classes; each one here also owns what it was built from:
// a class its super class (when built) and its three chains, a definition
// its qualifier chain (and parameter chain) and the rest of its own chain,
// a qualifier its definition and its successor. Deleting the head frees
// the whole; nothing is cached or registered.
//
// No state, no locks; safe on any thread.
#ifndef TIRSA_PROVIDER_TRANSLATOR_CLASS_H
#define TIRSA_PROVIDER_TRANSLATOR_CLASS_H

#include <memory>

#include "IMethodDef.h"
#include "IParameterDef.h"
#include "IPropertyDef.h"
#include "IQualified.h"
#include "IQualifier.h"
#include "WXNString.h"
#include "com/vantor/pelk/tirsa/api/Parameter.h"
#include "com/vantor/pelk/tirsa/api/ParameterDef.h"
#include "com/vantor/pelk/tirsa/api/SessionRef.h"
#include "com/vantor/pelk/tirsa/api/meta/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/meta/MethodDef.h"
#include "com/vantor/pelk/tirsa/api/meta/ParameterDef.h"
#include "com/vantor/pelk/tirsa/api/meta/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/meta/Qualifier.h"
#include "com/vantor/pelk/tirsa/api/meta/QualifierDef.h"

class IWexaClass;

namespace qumo::provider::tirsa::translator::C {

class Qualifier {
public:
    class D;
    typedef std::unique_ptr<const D> Ref;

    // next becomes the successor and is owned by the new qualifier.
    static Ref n2f(const qumo::IQualifier& qualifier, Ref next,
                   const com::vantor::pelk::tirsa::api::SessionRef& session);
    // The chain lists the qualifiers in reverse order; null when empty.
    static Ref n2f(IQualifierIteratorRef qualifiers,
                   const com::vantor::pelk::tirsa::api::SessionRef& session);
    // No qualifier: dflt; no value: true; a boolean value: it; else dflt.
    static bool n2n(const qumo::IQualifier* qualifier, bool dflt);
};
typedef Qualifier::Ref QualifierRef;

namespace detail {
struct QualifierParts {
    std::unique_ptr<const com::vantor::pelk::tirsa::api::meta::QualifierDef> ownDefinition;
    QualifierRef ownNext;
};
}  // namespace detail

class Qualifier::D : private detail::QualifierParts,
                     public com::vantor::pelk::tirsa::api::meta::Qualifier {
public:
    D(std::unique_ptr<const com::vantor::pelk::tirsa::api::meta::QualifierDef> definition,
      const com::vantor::pelk::tirsa::api::Value& value, QualifierRef successor);

    const com::vantor::pelk::tirsa::api::meta::QualifierDef& definition() const
    {
        return *ownDefinition;
    }
};

class ParameterDef {
public:
    class D;
    typedef std::unique_ptr<const D> Ref;

    static Ref n2f(const qumo::IParameterDef& parameter, Ref next,
                   const com::vantor::pelk::tirsa::api::SessionRef& session);
    static Ref n2f(IParameterDefIteratorRef parameters,
                   const com::vantor::pelk::tirsa::api::SessionRef& session);
    // The direction a parameter travels: its definition's own mode, else
    // in unless "IN" is false, out only when "OUT" is true.
    static com::vantor::pelk::tirsa::api::ParameterDef::ParameterIoMode f2f(
        const com::vantor::pelk::tirsa::api::Parameter& parameter);
};
typedef ParameterDef::Ref ParameterDefRef;

namespace detail {
struct ParameterParts {
    QualifierRef ownQualifiers;
    ParameterDefRef ownNext;
};
}  // namespace detail

class ParameterDef::D : private detail::ParameterParts,
                        public com::vantor::pelk::tirsa::api::meta::ParameterDef {
public:
    D(const std::string& name, com::vantor::pelk::tirsa::api::Type::TypeE type,
      QualifierRef quals, ParameterDefRef successor);
};

class PropertyDef {
public:
    class D;
    typedef std::unique_ptr<const D> Ref;

    static Ref n2f(const qumo::IPropertyDef& property, Ref next,
                   const com::vantor::pelk::tirsa::api::SessionRef& session);
    static Ref n2f(IPropertyDefIteratorRef properties,
                   const com::vantor::pelk::tirsa::api::SessionRef& session);
};
typedef PropertyDef::Ref PropertyDefRef;

namespace detail {
struct PropertyParts {
    QualifierRef ownQualifiers;
    PropertyDefRef ownNext;
};
}  // namespace detail

class PropertyDef::D : private detail::PropertyParts,
                       public com::vantor::pelk::tirsa::api::meta::PropertyDef {
public:
    D(const std::string& name, com::vantor::pelk::tirsa::api::Type::TypeE type,
      QualifierRef quals, PropertyDefRef successor);
};

class MethodDef {
public:
    class D;
    typedef std::unique_ptr<const D> Ref;

    static Ref n2f(const qumo::IMethodDef& method, Ref next,
                   const com::vantor::pelk::tirsa::api::SessionRef& session);
    static Ref n2f(IMethodDefIteratorRef methods,
                   const com::vantor::pelk::tirsa::api::SessionRef& session);
};
typedef MethodDef::Ref MethodDefRef;

namespace detail {
struct MethodParts {
    QualifierRef ownQualifiers;
    ParameterDefRef ownParameters;
    MethodDefRef ownNext;
};
}  // namespace detail

class MethodDef::D : private detail::MethodParts,
                     public com::vantor::pelk::tirsa::api::meta::MethodDef {
public:
    D(const std::string& name, com::vantor::pelk::tirsa::api::Type::TypeE type,
      QualifierRef quals, ParameterDefRef params, MethodDefRef successor);
};

class Class {
public:
    class D;
    typedef std::unique_ptr<const D> Ref;
    typedef com::vantor::pelk::tirsa::api::meta::ClassDef::InstanceFactory_f InstanceFactory;

    // The existing definition: in the session (any namespace, then
    // nameSpace), else through the session registry; family 5 (External)
    // with "<nameSpace>:<className>" when there is none.
    static const com::vantor::pelk::tirsa::api::ClassDef& n2f(
        const WXNString& nameSpace, const WXNString& className,
        const com::vantor::pelk::tirsa::api::SessionRef& session);
    // A new definition of the server class, its base classes built anew,
    // a root under the object layer's Association, Indication or Instance.
    static Ref n2f(const IWexaClass& serverClass, InstanceFactory factory,
                   const com::vantor::pelk::tirsa::api::SessionRef& session);
};
typedef Class::Ref ClassRef;

namespace detail {
struct ClassParts {
    ClassRef ownSuper;
    QualifierRef ownQualifiers;
    PropertyDefRef ownProperties;
    MethodDefRef ownMethods;
};
}  // namespace detail

class Class::D : private detail::ClassParts, public com::vantor::pelk::tirsa::api::meta::ClassDef {
public:
    // superDef is ownSuper's definition when that is set, else a root.
    D(detail::ClassParts parts, const com::vantor::pelk::tirsa::api::ClassDef* superDef,
      const std::string& name, Class::InstanceFactory factory);
};

}  // namespace qumo::provider::tirsa::translator::C

#endif
