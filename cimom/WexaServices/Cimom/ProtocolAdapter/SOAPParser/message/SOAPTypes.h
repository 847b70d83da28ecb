// The string types of the SOAP message model and the smart-pointer helpers
// used with it. A null SOAPStringPtr and an empty string are different
// states everywhere (no prefix, no text, no URI versus an empty one). All
// text is UTF-8, held decoded: the printer escapes it.
#ifndef SOAPTYPES_H
#define SOAPTYPES_H

#include <string>

#include "WXNSmrPtr.h"

typedef std::string SOAPString;
typedef WXNSmrPtr<SOAPString> SOAPStringPtr;

// A null handle that shares one process-wide record, so that the many null
// fields of a tree cost no allocation. Assigning to a copy is safe; Set() on
// a model handle is never used (it would change every holder of the record).
template <class T>
inline const WXNSmrPtr<T>& sharedNull()
{
    static const WXNSmrPtr<T> null;
    return null;
}

template <class T>
inline bool isNULL(const WXNSmrPtr<T>& p)
{
    return p.IsNull();
}

// A null plain pointer of type T, to start an empty WXNSmrPtr<T>.
template <class T>
inline T* makeNULL()
{
    return nullptr;
}

// A new default-constructed T; the caller hands it to a WXNSmrPtr.
template <class T>
inline T* makeNEW()
{
    return new T();
}

// A new shared copy of value.
template <class T>
inline WXNSmrPtr<T> makeNEW(const T& value)
{
    return WXNSmrPtr<T>(new T(value));
}

// The same object re-typed (a base or derived type), sharing its count; null
// when the object is not a To.
template <class To, class From>
inline WXNSmrPtr<To> makeDynCast(const WXNSmrPtr<From>& from)
{
    WXNSmrPtr<To> to;
    ForceCopySmrPtr(to, from);
    return to;
}

#endif
