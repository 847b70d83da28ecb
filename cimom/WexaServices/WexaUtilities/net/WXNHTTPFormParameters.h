// WXNHTTPFormParameters: the name and value pairs of a URL-encoded form,
// read from a request body or from the query of a request URI, in
// input order (a repeated name gives one pair per occurrence).
//
// Pairs are separated by "&" and the first empty field ends the list. In
// each field the name runs to the first "=", the value from there to the
// first blank, tab or line feed; both are decoded ("+" is a blank, "%" and
// two hexadecimal digits a byte). Input that cannot be read in full, or
// that holds a "%" without two hexadecimal digits after it, is refused as
// a whole: the list stays empty and a warning is logged. Nothing throws.
//
// Built on one thread, then only read; lookups compare names without
// regard to case.
#ifndef WXN_HTTP_FORM_PARAMETERS_H
#define WXN_HTTP_FORM_PARAMETERS_H

#include <cstdint>

#include "WXNHTTPFormParameter.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

class WXNGenericHTTPIStream;
class WXNHTTPRequest;

class WXNHTTPFormParameters {
public:
    typedef WXNSmrPtr<WXNHTTPFormParameter> ParameterPtr;
    typedef WXNValSlist<ParameterPtr> ParameterList;

    // Reads the request's body from istr: chunked when the request's
    // Transfer-Encoding is "chunked", else its Content-Length bytes. The
    // body is held whole in memory, within the server's body size limit. A
    // null stream gives an empty list.
    WXNHTTPFormParameters(WXNGenericHTTPIStream* istr, const WXNHTTPRequest& request);
    // The query of a request URI: the text after its first "?".
    explicit WXNHTTPFormParameters(const WXNString& uri);

    // The first pair of that name, or null.
    ParameterPtr getParamByName(const WXNString& name) const;
    // Every pair of that name, in order; a new list, possibly empty.
    WXNSmrPtr<ParameterList> getParametersByName(const WXNString& name) const;
    bool isPresent(const WXNString& name) const;
    // The value of the first pair of that name, or empty.
    WXNString getParamString(const WXNString& name) const;
    // Its decimal prefix; 0 when absent.
    uint32_t getParamInt(const WXNString& name) const;
    // "?" name "=" value for every pair, unencoded.
    WXNString getParametersAsHtmlString() const;

    const ParameterList& getParameters() const { return _parameters; }

private:
    WXNHTTPFormParameters(const WXNHTTPFormParameters&) = delete;
    WXNHTTPFormParameters& operator=(const WXNHTTPFormParameters&) = delete;

    static bool _readData(WXNGenericHTTPIStream& istr, const WXNHTTPRequest& request,
                          WXNString& data);
    void _split(const WXNString& data);
    // Decodes text into out; false for a "%" without two hex digits.
    static bool _parse(const WXNString& text, WXNString& out);

    ParameterList _parameters;
};

#endif
