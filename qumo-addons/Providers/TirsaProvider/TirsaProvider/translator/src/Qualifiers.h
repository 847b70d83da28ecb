// The qualifier names that steer translation, made once so that a lookup
// per property builds no string.
#ifndef TIRSA_TRANSLATOR_QUALIFIERS_H
#define TIRSA_TRANSLATOR_QUALIFIERS_H

#include <string>

namespace qumo::provider::tirsa::translator::C::qualifiers {

inline const std::string& embeddedObject()
{
    static const std::string s("EmbeddedObject");
    return s;
}
inline const std::string& embeddedInstance()
{
    static const std::string s("EmbeddedInstance");
    return s;
}
inline const std::string& reference()
{
    static const std::string s("Reference");
    return s;
}
inline const std::string& objectRef()
{
    static const std::string s("VANTOR_ObjectRef");
    return s;
}
inline const std::string& abstract()
{
    static const std::string s("Abstract");
    return s;
}

}  // namespace qumo::provider::tirsa::translator::C::qualifiers

#endif
