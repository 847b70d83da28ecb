// qumo::profile::BasicProfile<Base>: the operations Profile and SubProfile
// share (text and number fields, advertise types and their descriptions,
// provider name, references), over Base = IProfile or ISubProfile. Every
// field is guarded by the object's reader/writer lock; list failures are
// logged with the object's own source prefix and wording and thrown on.
#ifndef QUMO_PROFILE_BASIC_PROFILE_H
#define QUMO_PROFILE_BASIC_PROFILE_H

#include "IProfile.h"
#include "ProfileLocking.h"
#include "WXNReaderWriterLock.h"

namespace qumo {
namespace profile {

template <class Base>
class BasicProfile : public Base {
public:
    void setCaption(const WXNString& v) override { setField(_caption, v); }
    WXNString getCaption() override { return getField(_caption); }
    void setDescription(const WXNString& v) override { setField(_description, v); }
    WXNString getDescription() override { return getField(_description); }
    void setElementName(const WXNString& v) override { setField(_elementName, v); }
    WXNString getElementName() override { return getField(_elementName); }
    void setInstanceID(const WXNString& v) override { setField(_instanceID, v); }
    WXNString getInstanceID() override { return getField(_instanceID); }
    void setOtherRegisteredOrganization(const WXNString& v) override { setField(_otherRegisteredOrganization, v); }
    WXNString getOtherRegisteredOrganization() override { return getField(_otherRegisteredOrganization); }
    void setRegisteredName(const WXNString& v) override { setField(_registeredName, v); }
    WXNString getRegisteredName() override { return getField(_registeredName); }
    void setRegisteredOrganization(const WXNuint16& v) override { setField(_registeredOrganization, v); }
    WXNuint16 getRegisteredOrganization() override { return getField(_registeredOrganization); }
    void setRegisteredVersion(const WXNString& v) override { setField(_registeredVersion, v); }
    WXNString getRegisteredVersion() override { return getField(_registeredVersion); }
    void setProviderName(const WXNString& v) override { setField(_providerName, v); }
    WXNString getProviderName() override { return getField(_providerName); }

    void setAdvertiseType(const WXNuint16& value) override
    {
        appendTo(_advertiseTypeList, value, "setAdvertiseType()", "set of %s single advertise type.");
    }
    void setAdvertiseType(const WXNSmrPtr<UInt16List>& values) override
    {
        replace(_advertiseTypeList, values, "setAdvertiseType()", "set of %s array of advertise types.");
    }
    void setAdvertiseType(const WXNuint16& value, size_t index) override
    {
        insertAt(_advertiseTypeList, value, index, "setAdvertiseType()", "set of %s single indexed advertise type.",
                 "qumo::profile::Profile::setAdvertiseType", "AdvertiseType array reference out of bounds");
    }
    WXNuint16 getAdvertiseType(size_t index) override
    {
        return entryAt(_advertiseTypeList, index, "getAdvertiseType()", "get of %s single index advertise type.",
                       "qumo::profile::Profile::getAdvertiseType", "AdvertiseType array reference out of bounds");
    }
    WXNSmrPtr<UInt16List> getAdvertiseTypeList() override
    {
        return copyOf(_advertiseTypeList, "getAdvertiseTypeList()", "get of %s advertise type list.");
    }

    void setAdvertiseTypeDescription(const WXNString& text) override
    {
        appendTo(_advertiseTypeDescriptionList, text, "setAdvertiseTypeDescription()",
                 "set of %s single advertise type Description.");
    }
    void setAdvertiseTypeDescription(const WXNSmrPtr<StringList>& texts) override
    {
        replace(_advertiseTypeDescriptionList, texts, "setAdvertiseTypeDescriptionList()",
                "set of %s array of advertise types descriptions.");
    }
    void setAdvertiseTypeDescription(const WXNString& text, size_t index) override
    {
        insertAt(_advertiseTypeDescriptionList, text, index, "setAdvertiseTypeDescription()",
                 "set of %s single indexed advertise type description.",
                 "qumo::profile::Profile::setAdvertiseTypeDescription", "AdvertiseType array reference out of bounds");
    }
    // No range check of its own: the list's bounds exception is logged and
    // thrown on.
    WXNString getAdvertiseTypeDescription(size_t index) override
    {
        return runLocked(_lock, WXNLOCKTYPE_READER, source("getAdvertiseTypeDescription()"),
                         text("get of %s single index advertise type description."),
                         [&]() { return _advertiseTypeDescriptionList.at(index); });
    }
    WXNSmrPtr<StringList> getAdvertiseTypeDescriptionList() override
    {
        return copyOf(_advertiseTypeDescriptionList, "getAdvertiseTypeDescriptionList()",
                      "get of %s advertise type description list.");
    }

    WXNSmrPtr<StringList> getReferenceList() override
    {
        return copyOf(_referenceList, "getReferenceList()", "get of %s reference name list.");
    }
    void addReference(const WXNString& reference) override
    {
        appendTo(_referenceList, reference, "addReference()", "add of %s reference name.");
    }

protected:
    // prefix is the class name in log sources ("Profile::"), noun the word
    // of log texts ("profile").
    BasicProfile(const char* prefix, const char* noun) : _registeredOrganization(0), _prefix(prefix), _noun(noun) {}

    WXNString source(const char* operation) const { return WXNString(_prefix) + operation; }
    // "Exception during " + pattern with %s replaced by the noun.
    WXNString text(const char* pattern) const
    {
        WXNString result("Exception during ");
        for (const char* p = pattern; *p != '\0'; ++p) {
            if (p[0] == '%' && p[1] == 's') {
                result += _noun;
                ++p;
            } else {
                result += *p;
            }
        }
        return result;
    }

    template <class T>
    void appendTo(WXNValSlist<T>& list, const T& value, const char* operation, const char* pattern)
    {
        runLocked(_lock, WXNLOCKTYPE_WRITER, source(operation), text(pattern), [&]() { list.append(value); });
    }
    template <class T>
    void replace(WXNValSlist<T>& list, const WXNSmrPtr<WXNValSlist<T> >& values, const char* operation,
                 const char* pattern)
    {
        runLocked(_lock, WXNLOCKTYPE_WRITER, source(operation), text(pattern), [&]() {
            WXNValSlist<T> copy(*values);
            list = copy;
        });
    }
    template <class T>
    WXNSmrPtr<WXNValSlist<T> > copyOf(const WXNValSlist<T>& list, const char* operation, const char* pattern)
    {
        return runLocked(_lock, WXNLOCKTYPE_READER, source(operation), text(pattern),
                         [&]() { return WXNSmrPtr<WXNValSlist<T> >(new WXNValSlist<T>(list)); });
    }
    // Inserts before entry index; index must name an existing entry.
    template <class T>
    void insertAt(WXNValSlist<T>& list, const T& value, size_t index, const char* operation, const char* pattern,
                  const char* where, const char* message)
    {
        // Range checked under the lock so a concurrent change cannot slip in
        // between; out of range is thrown after it and not logged.
        bool inRange = runLocked(_lock, WXNLOCKTYPE_WRITER, source(operation), text(pattern), [&]() {
            if (index >= list.entries())
                return false;
            list.insertAt(index, value);
            return true;
        });
        if (!inRange)
            throw outOfBounds(where, message);
    }
    template <class T>
    T entryAt(const WXNValSlist<T>& list, size_t index, const char* operation, const char* pattern,
              const char* where, const char* message)
    {
        bool inRange = true;
        T value = runLocked(_lock, WXNLOCKTYPE_READER, source(operation), text(pattern), [&]() {
            if (index >= list.entries()) {
                inRange = false;
                return T();
            }
            return list.at(index);
        });
        if (!inRange)
            throw outOfBounds(where, message);
        return value;
    }

    WXNReaderWriterLock _lock;

private:
    template <class T>
    void setField(T& field, const T& value)
    {
        WXNReaderWriterLockGuard guard(_lock, WXNLOCKTYPE_WRITER);
        field = value;
    }
    template <class T>
    T getField(const T& field)
    {
        WXNReaderWriterLockGuard guard(_lock, WXNLOCKTYPE_READER);
        return field;
    }

    WXNString _caption;
    WXNString _description;
    WXNString _elementName;
    WXNString _instanceID;
    WXNString _otherRegisteredOrganization;
    WXNString _registeredName;
    WXNuint16 _registeredOrganization;
    WXNString _registeredVersion;
    UInt16List _advertiseTypeList;
    StringList _advertiseTypeDescriptionList;
    WXNString _providerName;
    StringList _referenceList;
    const char* _prefix;
    const char* _noun;
};

}  // namespace profile
}  // namespace qumo

#endif
