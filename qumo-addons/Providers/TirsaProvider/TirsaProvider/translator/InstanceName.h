// C::InstanceName and C::InstanceNameQualified: instance names between the
// server's IWexaInstanceName and the object layer's instance-name texts,
// the choice of the session that serves a name, and instance names carried
// as text inside values. Stateless; results are new objects.
#ifndef TIRSA_TRANSLATOR_INSTANCENAME_H
#define TIRSA_TRANSLATOR_INSTANCENAME_H

#include <string>

#include "WXNSmrPtr.h"
#include "WXNString.h"

class IWexaInstanceName;
class IWexaNameSpacePath;
class IWexaProperty;
class IWexaValue;

namespace com::vantor::pelk::tirsa::api {
class SessionRef;
class Value;
}  // namespace com::vantor::pelk::tirsa::api

namespace qumo::provider::tirsa::translator::C {

class InstanceName {
public:
    typedef WXNSmrPtr<IWexaInstanceName> NName;

    // The given session when it knows the name's class, else the one the
    // session registry gives; raises family 6 (External) with the name.
    static com::vantor::pelk::tirsa::api::SessionRef f2f(
        const std::string& name, const com::vantor::pelk::tirsa::api::SessionRef& session);
    // A path without components gives the default host and the class's
    // namespace.
    static NName f2n(const std::string& name,
                     const com::vantor::pelk::tirsa::api::SessionRef& session,
                     const WXNSmrPtr<IWexaNameSpacePath>& path);
    // Empty text for a null name.
    static std::string n2f(const NName& name,
                           const com::vantor::pelk::tirsa::api::SessionRef& session,
                           const WXNString& ns);
    // Parsed server text; malformed text raises the parser's exception.
    static NName n2n(const WXNString& text);
    // The same, with ns supplied when the text names no namespace.
    static NName n2n(const WXNString& text, const WXNString& ns);
    // The key property of that name, ignoring case; null when none.
    static WXNSmrPtr<IWexaProperty> n2n(const NName& name, const WXNString& propertyName);

    InstanceName() = delete;
};

class InstanceNameQualified {
public:
    // A reference value (or reference array) from a value holding
    // instance-name texts; qualified re-reads each full path.
    static WXNSmrPtr<IWexaValue> n2n(const WXNSmrPtr<IWexaValue>& value, const WXNString& ns,
                                     bool qualified);
    // out becomes string values holding the server full-path texts of the
    // names in in; unassigned for an empty session or an unassigned input.
    static void f2f(const com::vantor::pelk::tirsa::api::Value& in,
                    com::vantor::pelk::tirsa::api::Value& out,
                    const com::vantor::pelk::tirsa::api::SessionRef& session);

    InstanceNameQualified() = delete;
};

}  // namespace qumo::provider::tirsa::translator::C

#endif
