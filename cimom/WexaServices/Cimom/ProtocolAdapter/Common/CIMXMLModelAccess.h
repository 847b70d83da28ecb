// cimxmlpa::CIMXMLModelAccess: how the reply writers (CIM-XML, and the
// WS-Management items) read the object model's own general-purpose classes
// without counted handles. A reply
// reads every property of thousands of instances; copying a handle per
// read costs two atomic operations, and where many replies read the same
// shared descriptors at once those operations fight over one cache line.
//
// Each function answers the object as its model class when it is exactly
// that class (a subclass may give other answers through the interface),
// else null, and the caller reads through the interface as before.
//
// Static functions only; what they answer is borrowed from the argument.
#ifndef CIMXMLPA_CIMXMLMODELACCESS_H
#define CIMXMLPA_CIMXMLMODELACCESS_H

#include <typeinfo>

#include "CWexaBaseObject.h"
#include "CWexaInstanceName.h"
#include "CWexaNameSpacePath.h"
#include "CWexaObject.h"
#include "CWexaProperty.h"

namespace cimxmlpa {

class CIMXMLModelAccess {
public:
    static const CWexaBaseObject* object(const IWexaObject& object)
    {
        const std::type_info& type = typeid(object);
        if (type == typeid(CWexaObject) || type == typeid(CWexaBaseObject))
            return static_cast<const CWexaBaseObject*>(&object);
        return nullptr;
    }
    static const CWexaProperty* property(const IWexaProperty& property)
    {
        return typeid(property) == typeid(CWexaProperty)
                   ? static_cast<const CWexaProperty*>(&property)
                   : nullptr;
    }
    static const CWexaInstanceName* name(const IWexaInstanceName& name)
    {
        return typeid(name) == typeid(CWexaInstanceName)
                   ? static_cast<const CWexaInstanceName*>(&name)
                   : nullptr;
    }
    static const CWexaNameSpacePath* path(const IWexaNameSpacePath& path)
    {
        return typeid(path) == typeid(CWexaNameSpacePath)
                   ? static_cast<const CWexaNameSpacePath*>(&path)
                   : nullptr;
    }

    // Reads the first properties' handles (and the name's) and asks the
    // processor for their values ahead of use. Objects of a large reply lie outside the caches;
    // the writer would wait for each load in turn, while these, independent
    // of each other, are waited for together.
    static void touchProperties(const CWexaBaseObject& object, size_t count)
    {
        // The instance name's way to its keys goes along.
        if (const IWexaInstanceName* held = object.storedInstanceName().Get()) {
            if (const CWexaInstanceName* plainName = name(*held))
                __builtin_prefetch(&plainName->storedKeyProperties());
        }
        if (count > MAX_TOUCHED)
            count = MAX_TOUCHED;
        for (size_t i = 0; i < count; ++i) {
            const IWexaProperty* held = object.storedPropertyAt(i).Get();
            if (held == nullptr)
                continue;
            if (const CWexaProperty* plain = property(*held))
                __builtin_prefetch(plain->storedValue().Get());
        }
    }

private:
    static const size_t MAX_TOUCHED = 32;

    CIMXMLModelAccess() = delete;
};

}  // namespace cimxmlpa

#endif
