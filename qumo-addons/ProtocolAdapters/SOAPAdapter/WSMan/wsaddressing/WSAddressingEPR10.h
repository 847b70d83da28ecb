// WSAddressingEPR10: the endpoint reference of both accepted WS-Addressing
// versions.
#ifndef WSADDRESSING_EPR10_H
#define WSADDRESSING_EPR10_H

#include "WSAddressingEPR.h"

class WSAddressingEPR10 : public WSAddressingEPR {
public:
    WSAddressingEPR10();
    ~WSAddressingEPR10() override;

    void setEPRRoot(const WXNSmrPtr<SOAPElement>& root) override { mptr_eprRoot = root; }
    WXNSmrPtr<SOAPElement> getEPRRoot() const override { return mptr_eprRoot; }
    void setAddress(const WXNSmrPtr<SOAPElement>& address) override { mptr_address = address; }
    WXNSmrPtr<SOAPElement> getAddress() const override { return mptr_address; }
    SOAPStringPtr getAddressText() const override;
    void addReferenceProperty(const WXNSmrPtr<SOAPElement>& property) override { m_properties.push_back(property); }
    void addReferenceParameter(const WXNSmrPtr<SOAPElement>& parameter) override
    {
        m_parameters.push_back(parameter);
    }
    void setMetadata(const WXNSmrPtr<SOAPElement>& metadata) override { mptr_metadata = metadata; }
    WXNSmrPtr<SOAPQName> getServiceName() const override { return mptr_serviceName; }
    void setServiceName(const WXNSmrPtr<SOAPQName>& name) override { mptr_serviceName = name; }
    void setServiceNamePortName(const WXNSmrPtr<SOAPQName>& name) override { mptr_serviceNamePortName = name; }
    const std::vector<WXNSmrPtr<SOAPElement> >& getReferenceParameterVector() const override { return m_parameters; }

    WXNSmrPtr<SOAPElement> getMetadata() const { return mptr_metadata; }

private:
    WXNSmrPtr<SOAPElement> mptr_eprRoot;
    WXNSmrPtr<SOAPElement> mptr_address;
    std::vector<WXNSmrPtr<SOAPElement> > m_properties;
    std::vector<WXNSmrPtr<SOAPElement> > m_parameters;
    WXNSmrPtr<SOAPElement> mptr_metadata;
    WXNSmrPtr<SOAPQName> mptr_serviceName;
    WXNSmrPtr<SOAPQName> mptr_serviceNamePortName;
};

#endif
