// WSEnumeration2004Factory: the factory of WS-Enumeration (September 2004).
#ifndef WSENUMERATION2004_FACTORY_H
#define WSENUMERATION2004_FACTORY_H

#include "WSEnumerationFactory.h"

class WSEnumeration2004Factory : public WSEnumerationFactory {
public:
    WSEnumeration2004Factory();
    ~WSEnumeration2004Factory() override;

    WXNSmrPtr<WSEnumerationInfo> createEmptyEnumerationInfo() override;
    void setWSEnPrefix(const SOAPStringPtr& prefix) override { mptr_prefix = prefix; }
    SOAPStringPtr getWSEnPrefix() const override { return mptr_prefix; }
    void setWSEnUri(const SOAPStringPtr& uri) override { mptr_uri = uri; }
    SOAPStringPtr getWSEnUri() const override { return mptr_uri; }

private:
    WXNSmrPtr<SOAPMessage> mptr_soapMessage;
    SOAPStringPtr mptr_prefix;
    SOAPStringPtr mptr_uri;
};

#endif
