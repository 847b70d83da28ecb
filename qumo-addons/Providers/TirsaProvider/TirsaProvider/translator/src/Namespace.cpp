#include "translator/Namespace.h"

#include "CWexaNameSpacePath.h"
#include "IWexaInstanceName.h"
#include "IWexaObject.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "translator/String.h"
#include "translator/src/DefaultPath.h"

namespace qumo::provider::tirsa::translator::C {

namespace {

WXNString& host()
{
    static WXNString h;
    return h;
}

}  // namespace

WXNString Namespace::f2n(const std::string& ns) { return String::f2n(ns); }

std::string Namespace::n2f(const WXNString& ns) { return String::n2f(ns); }

WXNString Namespace::n2n(const NPath& path)
{
    return path.IsNull() ? WXNString() : path->getLocalNameSpacePath();
}

std::string Namespace::n2f(const NPath& path) { return String::n2f(n2n(path)); }

WXNString Namespace::n2n(const WXNSmrPtr<IWexaInstanceName>& name)
{
    return name.IsNull() ? WXNString() : n2n(name->getNameSpacePath());
}

WXNString Namespace::n2n(const WXNSmrPtr<IWexaObject>& object)
{
    return IWexaObject::getLocalNameSpace(object);
}

Namespace::NPath Namespace::n2n(const WXNString& hostName, const WXNString& ns)
{
    return NPath(new CWexaNameSpacePath(hostName, ns));
}

Namespace::NPath Namespace::n2n(const WXNString& ns) { return n2n(host(), ns); }

Namespace::NPath Namespace::n2n(const NPath& path, const WXNString& ns)
{
    const WXNString hostName = path.IsNull() ? WXNString() : path->getHost();
    return n2n(hostName, ns.isNull() ? n2n(path) : ns);
}

std::string Namespace::f2f(const std::string& className, const std::string& ns)
{
    return com::vantor::pelk::tirsa::api::ClassDef::getFqName(className, ns);
}

const WXNString& Namespace::defaultHost(const WXNString& hostName)
{
    if (!hostName.isNull())
        host() = hostName;
    return host();
}

const WXNString& Namespace::setDefaultHost(const WXNString& hostName)
{
    return defaultHost(hostName);
}

WXNSmrPtr<IWexaNameSpacePath> defaultPath(const std::string& ns)
{
    thread_local std::string lastNs;
    thread_local WXNString lastHost;
    thread_local WXNSmrPtr<IWexaNameSpacePath> last;
    const WXNString& current = host();
    if (last.IsNull() || lastNs != ns || lastHost != current) {
        last = Namespace::n2n(current, String::f2n(ns));
        lastNs = ns;
        lastHost = current;
    }
    return last;
}

}  // namespace qumo::provider::tirsa::translator::C
