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

#include <cstdint>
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

    // A reply shows an instance's properties with those its base classes
    // declare: a class binding answers only its own ones unless asked.
    static size_t propertyCount(const IWexaObject& object)
    {
        return object.getNumberOfProperties(true);
    }
    static WXNSmrPtr<IWexaProperty> propertyAt(IWexaObject& object, size_t index)
    {
        return object.getPropertyAt(index, true);
    }
    static WXNSmrPtr<IWexaProperty> propertyNamed(IWexaObject& object, const WXNString& name)
    {
        return object.getPropertyByName(name, true);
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

    // Objects a provider builds one after another mostly lie one after
    // another in memory, at a steady distance. When the last objects of a
    // reply came at such a distance, the memory where the next one would
    // lie is asked for ahead of use; the writer would otherwise wait for
    // each of its many small parts in turn. One per reply.
    class Ahead {
    public:
        void touch(const void* object)
        {
            const char* const at = static_cast<const char*>(object);
            // Compared as numbers: the objects belong to no common array.
            const long stride = static_cast<long>(reinterpret_cast<uintptr_t>(at) -
                                                  reinterpret_cast<uintptr_t>(_lastObject));
            const long change = stride - _stride;
            const bool steady = _lastObject != nullptr && stride > 0 && stride <= MAX_STRIDE &&
                                change <= STRIDE_SLACK && change >= -STRIDE_SLACK;
            _lastObject = at;
            _stride = stride;
            if (!steady) {
                _askedTo = 0;
                return;
            }
            // A prefetch never faults, wherever the guess points. What the
            // last object's touch asked for already is not asked again.
            const uintptr_t from = reinterpret_cast<uintptr_t>(at) + 64;
            const uintptr_t to = reinterpret_cast<uintptr_t>(at) + static_cast<uintptr_t>(stride + TAIL);
            uintptr_t line = from;
            if (_askedTo > from && _askedTo < to)
                line = from + (_askedTo - from) / 64 * 64;
            for (; line < to; line += 64)
                __builtin_prefetch(reinterpret_cast<const char*>(line));
            _askedTo = to;
        }

    private:
        // The farthest distance between objects taken as steady, the
        // variation allowed, and how far past the next object its parts
        // are looked for.
        static const long MAX_STRIDE = 16384;
        static const long STRIDE_SLACK = 256;
        static const long TAIL = 2048;

        const char* _lastObject = nullptr;
        long _stride = 0;
        // Where the last steady touch's requests ended, or 0.
        uintptr_t _askedTo = 0;
    };

private:
    static const size_t MAX_TOUCHED = 32;

    CIMXMLModelAccess() = delete;
};

}  // namespace cimxmlpa

#endif
