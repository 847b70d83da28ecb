// CWexaType: the object model's type descriptor, a copied name and a set of
// attribute bits. Never changed after construction, so shared freely.
//
// The fourteen shared scalar descriptors (CWexaType::uint32 ... char16) are
// built when the library loads and live until the process exits; use them
// wherever a value of a fixed scalar type is built.
#ifndef CWEXA_TYPE_H
#define CWEXA_TYPE_H

#include "IWexaType.h"
#include "WXNScalarTypes.h"
#include "WXNSmrPtr.h"

class CWexaType : public IWexaType {
public:
    static const WXNuint32 Atomic;     // 1
    static const WXNuint32 Reference;  // 2
    static const WXNuint32 Array;      // 4
    static const WXNuint32 Class;      // 8
    static const WXNuint32 Object;     // 16

    static WXNSmrPtr<IWexaType> uint32;
    static WXNSmrPtr<IWexaType> sint32;
    static WXNSmrPtr<IWexaType> string;
    static WXNSmrPtr<IWexaType> boolean;
    static WXNSmrPtr<IWexaType> real64;
    static WXNSmrPtr<IWexaType> real32;
    static WXNSmrPtr<IWexaType> uint64;
    static WXNSmrPtr<IWexaType> sint64;
    static WXNSmrPtr<IWexaType> datetime;
    static WXNSmrPtr<IWexaType> uint16;
    static WXNSmrPtr<IWexaType> sint16;
    static WXNSmrPtr<IWexaType> uint8;
    static WXNSmrPtr<IWexaType> sint8;
    static WXNSmrPtr<IWexaType> char16;

    CWexaType(const WXNString& name, bool isAtomic, bool isReference, bool isArray,
              bool isClass, bool isObject);
    // Both copies throw WXNBoundsException for a name longer than UINT_MAX - 1.
    CWexaType(const CWexaType& rhs);
    explicit CWexaType(const IWexaType& rhs);
    ~CWexaType() override;

    WXNString getName() const override;
    bool isAtomic() const override;
    bool isReference() const override;
    bool isArray() const override;
    bool isClass() const override;
    bool isObject() const override;

private:
    CWexaType();
    CWexaType& operator=(const CWexaType&);
    void copyName(const char* name, size_t length);

    char* _name;
    WXNuint32 _attributes;
};

#endif
