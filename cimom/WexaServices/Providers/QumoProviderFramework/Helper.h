// qumo::pf::Helper: reading and rewriting the parameter lists of extrinsic
// method calls. Names match without regard to case. Static only; the lists
// are the caller's and are not locked.
#ifndef QUMO_PF_HELPER_H
#define QUMO_PF_HELPER_H

#include "IWexaActualParameter.h"
#include "IWexaValue.h"
#include "WXNScalarTypes.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

namespace qumo {
namespace pf {

class Helper {
public:
    Helper() = delete;

    // The first parameter of that name; Exception 0x4500 ("Missing
    // parameter <name>") when there is none.
    static WXNParameter getParameterByName(const WXNString& name, const WXNParameterList& list);

    // True when found; the value (possibly null) is stored. Never throws;
    // on failure value is left unchanged.
    static bool getOptionalParameterByName(const WXNString& name, const WXNParameterList& list,
                                           WXNValue& value);
    // Typed forms: true when found and read; otherwise the default is
    // stored and the result is false. Never throw.
    static bool getOptionalParameterByName(const WXNString& name, const WXNParameterList& list,
                                           int& value, int defaultValue);
    static bool getOptionalParameterByName(const WXNString& name, const WXNParameterList& list,
                                           WXNuint8& value, WXNuint8 defaultValue);
    static bool getOptionalParameterByName(const WXNString& name, const WXNParameterList& list,
                                           WXNuint16& value, WXNuint16 defaultValue);
    static bool getOptionalParameterByName(const WXNString& name, const WXNParameterList& list,
                                           unsigned int& value, unsigned int defaultValue);
    static bool getOptionalParameterByName(const WXNString& name, const WXNParameterList& list,
                                           WXNuint64& value, WXNuint64 defaultValue);
    static bool getOptionalParameterByName(const WXNString& name, const WXNParameterList& list,
                                           double& value, double defaultValue);
    static bool getOptionalParameterByName(const WXNString& name, const WXNParameterList& list,
                                           bool& value, bool defaultValue);
    static bool getOptionalParameterByName(const WXNString& name, const WXNParameterList& list,
                                           WXNString& value, const WXNString& defaultValue);

    // Removes the first parameter of that name and appends the new one at
    // the end; false (list unchanged) when there is none.
    static bool updateParameter(WXNParameter parameter, const WXNString& name,
                                WXNParameterList& list);

    // Exception 0x4500 when value is null or empty.
    static void NullStringParameterHandler(const WXNString& name, const WXNString& value);

private:
    template <class T, class Read>
    static bool readOptional(const WXNString& name, const WXNParameterList& list, T& value,
                             const T& defaultValue, Read read);
};

}  // namespace pf
}  // namespace qumo

#endif
