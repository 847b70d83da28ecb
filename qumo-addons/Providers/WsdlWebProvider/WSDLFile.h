// WSDLFile: the WSDL document of one class, put together as text from
// fixed pieces: the class's schema in the types section, the header
// messages, one message pair, port-type operation and binding operation per
// method, the intrinsic operations and the service. Every name and text
// from the metadata or the request is escaped as it enters the text; the
// schema text is taken as printed. Lives for one call on one thread.
#ifndef WSDL_FILE_H
#define WSDL_FILE_H

#include "WXNString.h"

class WSDLFile {
public:
    WSDLFile(const WXNString& className, const WXNString& url, const WXNString& nameSpace,
             const char* schema);

    // hasParameters is not used: every method gets both messages.
    void addMessage(const WXNString& method, bool hasParameters, const WXNString& documentation);
    WXNString toString(bool includeHeader) const;

    WXNString getTypes() const { return eTypes; }
    WXNString getMessages() const { return eMessages; }
    WXNString getInstrinsicsMessages() const { return instrinsicsMessages; }
    WXNString getPortType() const;
    WXNString getBinding() const;
    WXNString getService() const;

    void setDocumentation(const WXNString& text) { serviceDocumentation = text; }
    WXNString getDocumentation() const { return serviceDocumentation; }
    void setNS(const WXNString& nameSpace) { cimNS = nameSpace; }
    WXNString getNS() const { return cimNS; }
    WXNString getURL() const { return url; }
    WXNString getServiceName() const { return serviceName; }
    void setURL(const WXNString& text);
    void setServiceName(const WXNString& text);
    WXNString getFileName() const { return serviceName + ".wsdl"; }

private:
    WXNString serviceName;
    WXNString serviceDocumentation;
    WXNString url;
    WXNString urlNS;
    WXNString urlName;
    WXNString cimNS;
    WXNString eTypes;
    WXNString eMessages;
    WXNString instrinsicsMessages;
    WXNString ePortType;
    WXNString eOperations;
};

#endif
