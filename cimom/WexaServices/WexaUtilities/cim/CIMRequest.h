// CIMRequest: renders a small intrinsic or extrinsic request document for
// the client side. Plain value; not synchronised.
#ifndef CIM_REQUEST_H
#define CIM_REQUEST_H

#include <sstream>

#include "WXNString.h"
#include "WXNValSlist.h"

class CIMRequest
{
public:
    // `parameters` are complete parameter elements, written verbatim;
    // `nameSpace` is "/"-separated, empty meaning root.
    CIMRequest(const WXNString& methodName, bool isIntrinsic, const WXNValSlist<WXNString>& parameters,
               const WXNString& nameSpace, bool includeQualifiers, bool localOnly, bool includeClassOrigin);
    virtual ~CIMRequest();

    void getRequestText(std::ostringstream& out);

protected:
    WXNString _getMethodName();
    WXNString _paramValueString(WXNString tag, WXNString value);
    WXNString _paramValueBool(WXNString tag, bool value);

private:
    WXNString _methodName;
    bool _isIntrinsic;
    WXNValSlist<WXNString> _parameters;
    WXNString _nameSpace;
    bool _includeQualifiers;
    bool _localOnly;
    bool _includeClassOrigin;
};

#endif
