// qumo::serial::Serialize: the on-disk form of one CIM instance, a small XML
// document (Instance / Property / Value / Array), and its writer and reader.
// The repository provider stores every instance through it.
//
// No state: any number of threads may write or read documents at a time on
// different streams. The objects passed in are only read; callers keep them
// from changing meanwhile. After a failure the output stream holds what was
// written before it; discarding a partial document is the caller's job.
#ifndef QUMO_SERIAL_SERIALIZE_H
#define QUMO_SERIAL_SERIALIZE_H

#include <istream>
#include <ostream>
#include <string>

#include "IWexaObject.h"
#include "IWexaProperty.h"
#include "IWexaRepository.h"
#include "IWexaValue.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

namespace qumo {
namespace serial {

class Serialize {
public:
    // Stands for the server's advertised host in the hostName attribute, so a
    // stored instance survives a change of that name.
    static const char* const ADVERTISED_HOST_NAME_TOKEN;

    // One whole document. An empty namespace or class name fails a
    // CI_ExFatal assertion before anything is written; a missing instance
    // path, value or type raises WXNSmrPtr's null-pointer exception; a
    // reference whose key cannot be stored raises WXNXMLError.
    static void serialize(std::ostream& ostr, const WXNSmrPtr<IWexaObject>& instance,
                          const WXNString& advertisedHostName, const WXNString& indent);
    // One Property element whose tags stand at indent.
    static void serialize(std::ostream& ostr, const WXNSmrPtr<IWexaProperty>& property,
                          const WXNString& indent);
    // One Value element whose tags stand at indent. A scalar's text stands
    // alone on the line between its tags, blanks and all; its carriage
    // returns are written as character references so that they read back
    // as such and not as line feeds.
    static void serialize(std::ostream& ostr, const WXNSmrPtr<IWexaValue>& value,
                          const WXNString& indent);

    // A new CWexaBaseObject read back from a document. A parse error is
    // logged to the server log and what was read before it is rebuilt;
    // errors of the rebuild, the repository's included, reach the caller.
    static WXNSmrPtr<IWexaObject> reconstitute(std::istream& istr,
                                               const WXNSmrPtr<IWexaRepository>& classDict,
                                               const WXNString& advertisedHostName);

    // "&", "<", ">" for element text.
    static WXNString escapeElement(const WXNString& in);
    static WXNString unEscapeElement(const WXNString& in);
    // The element escapes plus the double quote, for attribute values.
    static WXNString escapeAttribute(const WXNString& in);
    static WXNString unEscapeAttribute(const WXNString& in);
    // "|", ":", "=", "." inside the fields of a reference text.
    static WXNString escapeNSElement(const WXNString& in);
    static WXNString unEscapeNSElement(const WXNString& in);

    // src with every non-overlapping occurrence of pattern replaced;
    // inserted text is never searched again. Forward works from the first
    // occurrence, reverse from the last. An empty pattern changes nothing.
    static std::string replace(const std::string& src, const std::string& pattern,
                               const std::string& replacement, bool reverse);

private:
    Serialize();
};

}  // namespace serial
}  // namespace qumo

#endif
