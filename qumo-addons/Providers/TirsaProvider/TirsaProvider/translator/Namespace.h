// C::Namespace: namespace names, namespace paths, class paths and the
// process-wide default host. The default host is written once during
// start-up, before requests are served, and only read afterwards; every
// other operation is stateless.
#ifndef TIRSA_TRANSLATOR_NAMESPACE_H
#define TIRSA_TRANSLATOR_NAMESPACE_H

#include <string>

#include "WXNSmrPtr.h"
#include "WXNString.h"

class IWexaInstanceName;
class IWexaNameSpacePath;
class IWexaObject;

namespace qumo::provider::tirsa::translator::C {

class Namespace {
public:
    typedef WXNSmrPtr<IWexaNameSpacePath> NPath;

    static WXNString f2n(const std::string& ns);
    static std::string n2f(const WXNString& ns);
    // The local namespace path text; empty for a null path.
    static WXNString n2n(const NPath& path);
    static std::string n2f(const NPath& path);
    // Empty for a null name or a name without a path.
    static WXNString n2n(const WXNSmrPtr<IWexaInstanceName>& name);
    static WXNString n2n(const WXNSmrPtr<IWexaObject>& object);
    static NPath n2n(const WXNString& host, const WXNString& ns);
    // On the default host.
    static NPath n2n(const WXNString& ns);
    // The path's host with ns, or the path's own namespace when ns is empty.
    static NPath n2n(const NPath& path, const WXNString& ns);
    // The class path, ns ":" className.
    static std::string f2f(const std::string& className, const std::string& ns);
    // An empty host leaves the one set before.
    static const WXNString& defaultHost(const WXNString& host);
    static const WXNString& setDefaultHost(const WXNString& host);

    Namespace() = delete;
};

}  // namespace qumo::provider::tirsa::translator::C

#endif
