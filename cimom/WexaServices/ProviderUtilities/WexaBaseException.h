// WexaBaseException: the common base of every server-side exception.
//
// Carries a kind label, a location (the raising function), a component
// (empty means the object manager), a message, a status number and an
// optional instance list that all copies share. It has no base class (a
// handler for std::exception does not catch it) and does not log. Thrown by
// value, caught by reference; copies are cheap (copy-on-write texts).
// An exception and its copies may be read and destroyed on different
// threads; the attached list is not changed once attached.
#ifndef WEXABASEEXCEPTION_H
#define WEXABASEEXCEPTION_H

#include <cstdint>

#include "WXNString.h"
#include "WXNSmrPtr.h"

template <class T>
class WXNValSlist;
class IWexaObject;

class WexaBaseException {
public:
    typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaObject> > > InstanceListPtr;

    WexaBaseException();
    WexaBaseException(const WXNString& type, const WXNString& where, const WXNString& who,
                      const WXNString& message, int32_t code);
    WexaBaseException(const WXNString& type, const WXNString& where, const WXNString& who,
                      const WXNString& message, int32_t code,
                      const InstanceListPtr& instances);
    WexaBaseException(const WexaBaseException& other);
    WexaBaseException& operator=(const WexaBaseException& other);
    virtual ~WexaBaseException();

    // "UnKnown" when no kind label was set.
    virtual WXNString getType() const;
    // "CIMOM" when empty.
    virtual WXNString getWhere() const;
    // "CIMOM" when empty.
    virtual WXNString getWho() const;
    virtual WXNString getMessage() const;
    virtual int32_t getCode() const;
    // A share of the attached list, or null.
    virtual InstanceListPtr getInstances() const;

    // The platform's text for an error number.
    static WXNString getErrorText(int32_t errorCode);

protected:
    WXNString _type;
    WXNString _where;
    WXNString _who;
    WXNString _message;
    int32_t _code;

private:
    InstanceListPtr* _instances;
};

#endif

// Most throwers of the base class also use the bounds exception.
#include "WXNBoundsException.h"
