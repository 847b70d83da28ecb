// CWexaValue: the server's own CIM value. One datum of any CIM type, a
// reference, an embedded instance, a class or an array, plus its type and
// whether it was assigned (a CIM NULL is an unassigned value).
//
// The kind is decided at every access from the type: its flags, then its
// name without regard to case. Scalars and text live in the value;
// references, objects, classes and lists each take one heap cell owned by
// the value,
// while the instance name, object, class or list in that cell is shared with
// whoever passed it in. Failures throw CWexaProviderException with code 0.
//
// No locks: a value is built by one thread and then only read; unAssigned
// and setValueAsString must not run while another thread reads the value.
#ifndef CWEXA_VALUE_H
#define CWEXA_VALUE_H

#include "CWexaType.h"
#include "IWexaValue.h"
#include "WXNdatetime.h"

class CWexaValue : public IWexaValue {
public:
    // Unassigned; a null type becomes a new atomic type named "void".
    explicit CWexaValue(const WXNSmrPtr<IWexaType>& type);
    CWexaValue(bool value, const WXNSmrPtr<IWexaType>& type);
    CWexaValue(char value, const WXNSmrPtr<IWexaType>& type);
    CWexaValue(unsigned char value, const WXNSmrPtr<IWexaType>& type);
    CWexaValue(short value, const WXNSmrPtr<IWexaType>& type);
    CWexaValue(unsigned short value, const WXNSmrPtr<IWexaType>& type);
    CWexaValue(int value, const WXNSmrPtr<IWexaType>& type);
    CWexaValue(unsigned int value, const WXNSmrPtr<IWexaType>& type);
    CWexaValue(WXNsint64 value, const WXNSmrPtr<IWexaType>& type);
    CWexaValue(WXNuint64 value, const WXNSmrPtr<IWexaType>& type);
    CWexaValue(float value, const WXNSmrPtr<IWexaType>& type);
    CWexaValue(double value, const WXNSmrPtr<IWexaType>& type);
    CWexaValue(const char* value, const WXNSmrPtr<IWexaType>& type);
    CWexaValue(const WXNString& value, const WXNSmrPtr<IWexaType>& type);
    explicit CWexaValue(const WXNString& value);      // typed CWexaType::string
    explicit CWexaValue(const WXNdatetime& value);    // typed CWexaType::datetime
    // The reference, object and class forms share what they are given; a
    // null pointer gives an unassigned value with a null type.
    explicit CWexaValue(WXNSmrPtr<IWexaInstanceName> reference);
    explicit CWexaValue(WXNSmrPtr<IWexaObject> object);
    explicit CWexaValue(WXNSmrPtr<IWexaClass> cimClass);
    // Shares the list; a type without the array flag is replaced by an array
    // type of the same name and flags. A null list gives an unassigned value.
    CWexaValue(WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > > list,
               WXNSmrPtr<IWexaType> type);
    // Deep copy of any value, keeping its type and whether it is assigned.
    explicit CWexaValue(const IWexaValue& source);
    // Copy converted to the target type; an unassigned source stays unassigned.
    CWexaValue(const IWexaValue& source, const WXNSmrPtr<IWexaType>& target);

    // The deep copy, so that copying a CWexaValue means the same thing.
    CWexaValue(const CWexaValue& source);
    CWexaValue& operator=(const CWexaValue&) = delete;
    ~CWexaValue() override;

    const WXNSmrPtr<IWexaType> getType() const override;
    // What readers that go through many values (the reply writers) take
    // without copies: the stored type handle itself, and the text cell of
    // an assigned value typed by the shared string or datetime descriptor
    // (null for any other value, or when it holds no text cell).
    const WXNSmrPtr<IWexaType>& storedType() const { return _type; }
    const WXNString* storedText() const;
    WXNString getAsString() const override;
    std::ostream& getAsStream(std::ostream& os) const override;

    int getAsInt() const override;
    WXNsint64 getAsInt64() const override;
    WXNuint64 getAsUInt64() const override;
    unsigned int getAsUInt() const override;
    WXNuint16 getAsUInt16() const override;
    WXNsint16 getAsSInt16() const override;
    WXNsint8 getAsSInt8() const override;
    WXNuint8 getAsUInt8() const override;
    double getAsDouble() const override;
    float getAsFloat() const override;
    bool getAsBool() const override;

    WXNSmrPtr<IWexaObject> getObject() const override;
    WXNSmrPtr<IWexaInstanceName> getReference() const override;
    const WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > > getArray() const override;
    WXNSmrPtr<IWexaClass> getClass() const override;
    WXNString toString() const override;

    bool isNumeric() const override;
    size_t size() const override;
    bool isAssigned() const override;

    // Makes the value an assigned string holding text.
    virtual void setValueAsString(const WXNString& text);
    // Makes the value a CIM NULL; type and payload stay.
    virtual void unAssigned();

private:
    typedef WXNValSlist<WXNSmrPtr<IWexaValue> > ValueList;

    union _WexaValue {
        WXNuint8 _uint8Value;
        WXNsint8 _sint8Value;
        WXNuint16 _uint16Value;
        WXNsint16 _sint16Value;
        WXNuint32 _uint32Value;
        WXNsint32 _int32Value;
        WXNuint64 _uint64Value;
        WXNsint64 _int64Value;
        double _doubleValue;
        float _floatValue;
        WXNString* _stringValue;
        bool _boolValue;
        WXNSmrPtr<IWexaObject>* _objectValue;
        WXNSmrPtr<IWexaClass>* _classValue;
        WXNSmrPtr<IWexaInstanceName>* _instanceNameValue;
        WXNSmrPtr<ValueList>* _arrayValue;
    };

    void clearPayload();
    void releasePayload();
    void deepCopy(const IWexaValue& source);
    void convertingCopy(const IWexaValue& source);
    bool copyScalarByName(const WXNString& name, const IWexaValue& source);
    void copyHandle(const IWexaValue& source, const IWexaType& type, bool share);
    WXNString stringPayload() const;
    [[noreturn]] static void accessFailure(const char* message);

    _WexaValue _value;
    // Where an owned text lives (_value._stringValue points here): values
    // are made by the thousand per reply, a heap cell each would double
    // their allocations.
    alignas(WXNString) unsigned char _textCell[sizeof(WXNString)];
    WXNSmrPtr<IWexaType> _type;
    bool _isAssigned;
    // An array built with a null type cannot tell its kind from the type, yet
    // still owns its list cell.
    bool _ownsUntypedArray;
    // The payload is a text cell owned by the value, whatever the type says.
    bool _ownsText;
};

#endif
