// com::vantor::pelk::tirsa::api::InstanceName: the text names of instances,
// "<namespace>:<class>" then "%<key>=<value>" per key in key order ignoring
// case, with "\" escapes; a reference key holds the referenced instance's
// name, escaped once more per level. Names cross process boundaries.
// Stateless; thread safety is that of the sessions and classes consulted.
#ifndef COM_VANTOR_PELK_TIRSA_API_INSTANCENAME_H
#define COM_VANTOR_PELK_TIRSA_API_INSTANCENAME_H

#include <string>
#include <utility>
#include <vector>

#include "CI_AutoPtr_U.h"
#include "com/vantor/pelk/tirsa/api/InstanceRef.h"
#include "com/vantor/pelk/tirsa/api/Iterator.h"

namespace com::vantor::pelk::tirsa::api {

class ClassDef;
class ConstSessionRef;
class PropertySet;
class SessionRef;

class InstanceName {
public:
    static const char* const CLASS_NAME;  // "InstanceName"

    typedef std::vector<std::pair<std::string, std::string>> KeyTexts;

    // Over the keys of the instance's class.
    static std::string encode(const ConstInstanceRef& instance);
    // Over the given key definitions; the iterator passes to the call.
    static std::string encode(const ConstInstanceRef& instance,
                              CI_AutoPtr_U<ConstPropertyDefIterator> keys);
    // The canonical name from key texts: numbers in decimal, embedded
    // names canonical too. Texts naming no key are ignored.
    static std::string encode(const std::string& fq_class_name, const KeyTexts& keys,
                              const SessionRef& session);
    // Fills keys with one property per key of the name (properties already
    // set stay on failure) and returns the name's class.
    static const ClassDef& decode(PropertySet& keys, const std::string& name,
                                  const SessionRef& session);
    static std::string getClassName(const std::string& name);
    static const ClassDef& getClass(const std::string& name, const ConstSessionRef& session);
    // Whether both name one instance, comparing key values as text; false,
    // never a throw, for a malformed name.
    static bool equal(const std::string& a, const std::string& b,
                      const ConstSessionRef& session);
    // The name as a client reads it, never its encoding:
    // <class>.<key>="<value>",... in key order, the class without its
    // namespace, quotation marks and backslashes in values escaped with a
    // backslash. A reference key holds the referenced name in the same
    // form with its namespace and ":" before the class. A key is read as a
    // reference where the session's class declares it one (or, for a class
    // the session lacks, where its value reads as a name). A text that is
    // not a name comes back as it is. Never throws.
    static std::string display(const std::string& name, const ConstSessionRef& session);
    // The text with every name in it shown as display shows it. A name
    // here begins with its namespace, ":" and the class, directly followed
    // by "%", a key and "="; one after a quotation mark or an apostrophe
    // runs to the next one that is not escaped, any other to the next
    // white space or the end of the text. Never throws.
    static std::string displayNames(const std::string& text, const ConstSessionRef& session);

    InstanceName() = delete;
};

}  // namespace com::vantor::pelk::tirsa::api

#endif
