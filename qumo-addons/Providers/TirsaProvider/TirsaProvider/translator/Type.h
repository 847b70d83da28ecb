// C::Type: the correspondence of object-layer type codes and server type
// descriptors. Code 79 is the bridge's own code for an embedded object
// ("object" on the server side, "instance" as a scalar descriptor). The map
// is built once when the library loads and only read afterwards, so every
// operation is safe on any thread without a lock. Descriptors handed out are
// immutable and may be shared.
#ifndef TIRSA_TRANSLATOR_TYPE_H
#define TIRSA_TRANSLATOR_TYPE_H

#include <map>
#include <string>

#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "com/vantor/pelk/tirsa/api/Type.h"

class IWexaType;

namespace qumo::provider::tirsa::translator::C {

class Type {
public:
    typedef com::vantor::pelk::tirsa::api::Type::TypeE Code;

    // The embedded-object code and its array form.
    static constexpr Code OBJECT = static_cast<Code>(79);
    static constexpr Code OBJECT_ARRAY = static_cast<Code>(79 | 128);

    struct Map {
        std::map<std::string, Code> byName;  // exact, case-sensitive
        std::map<unsigned, WXNString> byCode;
    };
    // Filled at load time; never released.
    static const Map& map;

    static const Map& mapInit();
    // Raises family 6 (Internal) with the name for a name not in the map.
    static Code find(const std::string& name);
    // The server type name of the code without its array flag; raises
    // family 6 (Internal) with the object layer's type name otherwise.
    static const WXNString& find(Code code);
    static Code n2f(const IWexaType& type);
    // 65 (string) for a null pointer.
    static Code n2f(const WXNSmrPtr<IWexaType>& type);
    static WXNSmrPtr<IWexaType> f2n(Code code);

    Type() = delete;
};

}  // namespace qumo::provider::tirsa::translator::C

#endif
