// KeyBindingCheck: whether the keys of a request's instance name can name
// one instance of its class. A key bound twice (names compare in any
// letter case) leaves it open which value was meant, a key the class
// declares no property of names nothing, and a property the class does not
// make a key (while it makes others keys) is no part of a name; each is the
// client's fault and is refused before any provider sees the name. Keys
// that hold references are names too and are checked the same way.
//
// Stateless; safe on any thread. The class look-up may be called from
// several threads at once.
#ifndef KEY_BINDING_CHECK_H
#define KEY_BINDING_CHECK_H

#include <functional>

#include "IWexaClass.h"
#include "IWexaInstanceName.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

class KeyBindingCheck {
public:
    // The class as the server describes it (namespace, class name); null
    // for a class it does not know or describes without its properties,
    // whose key names are then not checked.
    typedef std::function<WXNSmrPtr<IWexaClass>(const WXNString&, const WXNString&)> ClassLookup;

    // What is wrong with the name's keys, in words that name the key (and
    // the class where it names none of its properties); empty when
    // nothing is. nameSpace is used where the name carries none. A key
    // without a name (a bare KEYVALUE) is the class's one key and is not
    // looked up. kind, when given, is set to the KeyBindingFault kind of
    // the fault (null for none).
    static WXNString fault(const IWexaInstanceName& name, const WXNString& nameSpace,
                           const ClassLookup& lookup, const char** kind = nullptr);

private:
    KeyBindingCheck() = delete;
};

#endif
