// com::vantor::pelk::tirsa::api::MetaDef: the common base of member and
// qualifier definitions: a name and a type. Definitions are immutable once
// complete and shared by every thread; nobody owns them through this base.
#ifndef COM_VANTOR_PELK_TIRSA_API_METADEF_H
#define COM_VANTOR_PELK_TIRSA_API_METADEF_H

#include "com/vantor/pelk/tirsa/api/Type.h"

namespace com::vantor::pelk::tirsa::api {

class ClassDef;

class MetaDef {
public:
    static const char* const CLASS_NAME;  // "MetaDef"

    MetaDef() = default;
    MetaDef(const MetaDef&) = delete;
    MetaDef& operator=(const MetaDef&) = delete;
    virtual ~MetaDef();

    virtual const Type::String& getName() const = 0;
    virtual const Type& getType() const = 0;
    // Null for a reference-typed definition (scalar or array); a
    // LogicException (type mismatch) for any other type.
    virtual const ClassDef* getReferenceClassDef() const;
};

}  // namespace com::vantor::pelk::tirsa::api

#endif
