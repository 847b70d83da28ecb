// WXNCIMValue: reads one VALUE element and is the resulting value. The text
// is converted by the CIM type name its parent gives (TYPE or PARAMTYPE),
// in DSP0201's forms (CIMValueText); a text that does not convert, or no
// text, leaves a CIM NULL of that type, and a refused text is kept for the
// reader of the request to judge by the declared type.
// A string value may instead be read as an embedded instance or an instance
// path, as the parent says; a class embedded as an object stays its text.
// String text is kept as sent; numbers, booleans and date-times are read
// without the blanks around them.
//
// Owned by its parent through WXNSmrPtr (as value, parameter or array
// entry); keeps plain pointers to the facade and parent, used only while
// parsing. The typed payload is a CWexaValue to which the getters forward.
// Read-only after its end tag.
#ifndef WXN_CIM_VALUE_H
#define WXN_CIM_VALUE_H

#include "IWexaActualParameter.h"
#include "IWexaType.h"
#include "IWexaValue.h"
#include "WXNSAX.h"
#include "WXNSAXBodyHandler.h"
#include "WXNSAXElementHandler.h"
#include "WXNScalarTypes.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"
#include "WXNXMLAttributeList.h"

class IWexaObject;
class IWexaInstanceName;
class IWexaClass;

class WXNCIMValue : public IWexaActualParameter,
                    public WXNSAXElementHandler,
                    public WXNSAXBodyHandler,
                    public IWexaValue
{
public:
    // A string text is an instance path when isEmbeddedReference is set.
    WXNCIMValue(WXNSAX& sax, WXNSAXElementHandler& parent, WXNSAXBodyHandler& parentBody,
                const WXNString& typeName, bool isEmbeddedReference);
    // A string text is an embedded instance when embeddedObject is not empty.
    WXNCIMValue(WXNSAX& sax, WXNSAXElementHandler& parent, WXNSAXBodyHandler& parentBody,
                const WXNString& typeName, const WXNString& embeddedObject, bool isIntrinsic);
    // Wraps a ready value; no facade, installs nothing.
    WXNCIMValue(WXNSmrPtr<IWexaValue> value, bool isIntrinsic);
    // The CIM NULL of a text that type refused, as a VALUE of that text
    // reads; for texts given outside a VALUE.
    static WXNSmrPtr<IWexaValue> refusedText(const WXNString& typeName, const WXNString& text);
    ~WXNCIMValue() override;

    using IWexaActualParameter::operator==;
    using IWexaValue::operator==;

    // Null before the end tag when no text came.
    WXNSmrPtr<IWexaValue> getValue() const override;
    // Without a value: an atomic type named by the parent's type name.
    const WXNSmrPtr<IWexaType> getType() const override;
    WXNString getAsString() const override;

    // These forward to the value; without one they raise WXNSmrPtr's
    // null-pointer exception.
    int getAsInt() const override;
    unsigned int getAsUInt() const override;
    WXNuint64 getAsUInt64() const override;
    WXNsint64 getAsInt64() const override;
    WXNuint16 getAsUInt16() const override;
    WXNsint16 getAsSInt16() const override;
    WXNuint8 getAsUInt8() const override;
    WXNsint8 getAsSInt8() const override;
    WXNSmrPtr<IWexaClass> getClass() const override;
    bool getAsBool() const override;
    double getAsDouble() const override;
    WXNSmrPtr<IWexaObject> getObject() const override;
    WXNSmrPtr<IWexaInstanceName> getReference() const override;
    const WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > > getArray() const override;
    WXNString toString() const override;

    bool processBody(const WXNString& body) override;
    // VALUE text arrives as sent: a string keeps its blanks.
    bool wantsUntrimmedTextOf(const WXNString& elementName) const override;
    bool processStartElement(const WXNString& elementName,
                             const WXNXMLAttributeList& attributes) override;
    bool processEndElement(const WXNString& elementName,
                           const WXNXMLAttributeList& attributes) override;
    bool isAssigned() const override;
    // Marks the held value a CIM NULL; nothing without a value.
    virtual void unAssigned();

    // The type name was given but is not one the reader converts.
    bool isUnknownType() const;
    const WXNString& getInternalTypeName() const;
    // The text came but its type did not take it; the value is a CIM NULL.
    bool wasRefused() const;
    const WXNString& getRefusedText() const;
    // The VALUE held no text but blanks: a NULL where the type takes no
    // empty text, which a method's parameter is not given so.
    bool wasEmpty() const;

private:
    WXNCIMValue(const WXNCIMValue&);
    WXNCIMValue& operator=(const WXNCIMValue&);

    void install();

    WXNString _typeName;
    WXNSmrPtr<IWexaValue> _value;
    bool _isEmbeddedReference;
    WXNString _embeddedObject;
    bool _isIntrinsic;
    WXNSAX* _sax;
    WXNSAXElementHandler* _parent;
    WXNSAXBodyHandler* _parentBody;
    bool _unknownType;
    bool _refused;
    WXNString _refusedText;
    bool _empty;
};

#endif
