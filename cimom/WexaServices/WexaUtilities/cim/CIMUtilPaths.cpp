// Path writer of CIMUtil: INSTANCENAME, NAMESPACEPATH and INSTANCEPATH.
#include "CIMUtil.h"

#include "CIMUtilGuard.h"
#include "IWexaInstanceName.h"
#include "IWexaNameSpacePath.h"
#include "IWexaProperty.h"
#include "IWexaType.h"
#include "IWexaValue.h"
#include "WXNHTTPOStream.h"
#include "WXNSockAddr.h"

using cimutil::guarded;
using cimutil::Markup;
using cimutil::writeEscaped;

namespace {

WXNString hostText(const WXNString& address, const WXNString& port)
{
    return WXNSockAddr(address, port.atoi(), 0, 1, 0, false).toString();
}

// A key value's CIM type and the kind KEYVALUE's VALUETYPE gives it.
struct KeyType {
    const char* name;
    const char* kind;
};

const KeyType KEY_TYPES[] = {
    {"string", "string"},   {"boolean", "boolean"}, {"char16", "string"},  {"datetime", "string"},
    {"uint8", "numeric"},   {"sint8", "numeric"},   {"uint16", "numeric"}, {"sint16", "numeric"},
    {"uint32", "numeric"},  {"sint32", "numeric"},  {"uint64", "numeric"}, {"sint64", "numeric"},
    {"real32", "numeric"},  {"real64", "numeric"},
};

// A type that is no CIM type (an array, an embedded object) is keyed by its
// text form, a string.
const KeyType& keyType(const WXNString& typeName)
{
    for (const KeyType& k : KEY_TYPES) {
        if (typeName.equalsIgnoreCase(k.name)) {
            return k;
        }
    }
    return KEY_TYPES[0];
}

}  // namespace

void CIMUtil::StreamInstanceName(std::ostream& ostr, IWexaInstanceName& instanceName,
                                 const WXNString& /*hostAddress*/,
                                 const WXNString& /*hostPort*/, bool continueOnException,
                                 bool inEmbeddedObjectStyle)
{
    const Markup m(inEmbeddedObjectStyle);
    ostr << m.lt << "INSTANCENAME CLASSNAME=" << m.quote;
    guarded(ostr, continueOnException,
            [&] { writeEscaped(ostr, instanceName.getClassname(), m); });
    ostr << m.quote << m.gt << '\n';

    const size_t count = instanceName.getNumberOfKeyProperties();
    for (size_t i = 0; i < count; ++i) {
        WXNSmrPtr<IWexaProperty> key = instanceName.getKeyPropertyAt(i);
        WXNSmrPtr<IWexaValue> value = key->getValue();
        if (value.IsNull()) {
            continue;
        }
        WXNSmrPtr<IWexaType> type = value->getType();
        const bool isReference = type->isReference();

        ostr << m.lt << "KEYBINDING NAME=" << m.quote;
        guarded(ostr, continueOnException, [&] { writeEscaped(ostr, key->getName(), m); });
        if (!isReference) {
            ostr << m.quote << m.gt << m.lt << "KEYVALUE VALUETYPE=" << m.quote;
            guarded(ostr, continueOnException, [&] {
                const KeyType& k = keyType(type->getName());
                ostr << k.kind << m.quote << " TYPE=" << m.quote << k.name;
            });
            ostr << m.quote << m.gt;
            guarded(ostr, continueOnException,
                    [&] { writeEscaped(ostr, value->getAsString(), m); });
            ostr << m.lt << "/KEYVALUE" << m.gt << m.lt << "/KEYBINDING" << m.gt << '\n';
        } else {
            ostr << m.quote << m.gt << m.lt << "VALUE.REFERENCE" << m.gt;
            WXNSmrPtr<IWexaInstanceName> target = value->getReference();
            StreamInstanceName(ostr, *target, WXNString(), WXNString(), continueOnException,
                               inEmbeddedObjectStyle);
            ostr << m.lt << "/VALUE.REFERENCE" << m.gt << m.lt << "/KEYBINDING" << m.gt;
        }
    }
    ostr << m.lt << "/INSTANCENAME" << m.gt << '\n';
}

void CIMUtil::StreamNameSpacePath(std::ostream& ostr, IWexaNameSpacePath& nameSpacePath,
                                  const WXNString& hostAddress, const WXNString& hostPort,
                                  bool continueOnException, bool inEmbeddedObjectStyle)
{
    const Markup m(inEmbeddedObjectStyle);
    ostr << m.lt << "NAMESPACEPATH" << m.gt << '\n' << m.lt << "HOST" << m.gt;
    guarded(ostr, continueOnException, [&] {
        const WXNString ownHost = nameSpacePath.getHost();
        if (ownHost.isNull() && !hostAddress.isNull() && !hostPort.isNull()) {
            writeEscaped(ostr, hostText(hostAddress, hostPort), m);
        } else if (hostAddress.isNull() || hostPort.isNull()) {
            // Without a caller's address, an HTTP stream names its own server side.
            WXNHTTPOStream* http = dynamic_cast<WXNHTTPOStream*>(&ostr);
            if (http != NULL) {
                WXNString address;
                WXNString port;
                http->getServerAddressString(address, port);
                writeEscaped(ostr, hostText(address, port), m);
            }
        } else {
            writeEscaped(ostr, ownHost, m);
        }
    });
    ostr << m.lt << "/HOST" << m.gt << '\n';
    ostr << m.lt << "LOCALNAMESPACEPATH" << m.gt << '\n';
    guarded(ostr, continueOnException, [&] {
        const size_t count = nameSpacePath.getNumberOfNameSpaces();
        for (size_t i = 0; i < count; ++i) {
            ostr << m.lt << "NAMESPACE NAME=" << m.quote;
            guarded(ostr, continueOnException,
                    [&] { writeEscaped(ostr, nameSpacePath.getNameSpaceAt(i), m); });
            ostr << m.quote << "/" << m.gt << '\n';
        }
    });
    ostr << m.lt << "/LOCALNAMESPACEPATH" << m.gt << '\n'
         << m.lt << "/NAMESPACEPATH" << m.gt << '\n';
}

void CIMUtil::StreamInstancePath(std::ostream& ostr, IWexaInstanceName& instanceName,
                                 const WXNString& hostAddress, const WXNString& hostPort,
                                 bool continueOnException, bool inEmbeddedObjectStyle)
{
    const Markup m(inEmbeddedObjectStyle);
    ostr << m.lt << "INSTANCEPATH" << m.gt << '\n';
    guarded(ostr, continueOnException, [&] {
        WXNSmrPtr<IWexaNameSpacePath> path = instanceName.getNameSpacePath();
        if (!path.IsNull()) {
            StreamNameSpacePath(ostr, *path, hostAddress, hostPort, continueOnException,
                                inEmbeddedObjectStyle);
        } else {
            ostr << m.lt << "NAMESPACEPATH" << m.gt << '\n'
                 << m.lt << "HOST" << m.gt;
            writeEscaped(ostr, hostText(hostAddress, hostPort), m);
            ostr << m.lt << "/HOST" << m.gt << '\n'
                 << m.lt << "LOCALNAMESPACEPATH" << m.gt << '\n'
                 << m.lt << "NAMESPACE NAME=" << m.quote << "root" << m.quote << " /" << m.gt
                 << '\n'
                 << m.lt << "NAMESPACE NAME=" << m.quote << "vantor" << m.quote << " /" << m.gt
                 << '\n'
                 << m.lt << "NAMESPACE NAME=" << m.quote << "qumo" << m.quote << " /" << m.gt
                 << '\n'
                 << m.lt << "/LOCALNAMESPACEPATH" << m.gt << '\n'
                 << m.lt << "/NAMESPACEPATH" << m.gt << '\n';
        }
        StreamInstanceName(ostr, instanceName, hostAddress, hostPort, continueOnException,
                           inEmbeddedObjectStyle);
    });
    ostr << m.lt << "/INSTANCEPATH" << m.gt << '\n';
}
