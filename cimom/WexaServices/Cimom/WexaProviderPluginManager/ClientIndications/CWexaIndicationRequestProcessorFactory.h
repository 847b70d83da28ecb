// CWexaIndicationRequestProcessorFactory: makes the loop-back listener's
// request processors, one per request. Stateless; any thread.
#ifndef CWEXA_INDICATION_REQUEST_PROCESSOR_FACTORY_H
#define CWEXA_INDICATION_REQUEST_PROCESSOR_FACTORY_H

#include "WXNHTTPRequestProcessorFactory.h"

class CWexaIndicationRequestProcessorFactory : public WXNHTTPRequestProcessorFactory {
public:
    CWexaIndicationRequestProcessorFactory() {}
    ~CWexaIndicationRequestProcessorFactory() override;

    // A new CWexaIndicationRequestProcessor that the caller owns.
    WXNHTTPRequestProcessor* createRequestProcessor() const override;

private:
    CWexaIndicationRequestProcessorFactory(const CWexaIndicationRequestProcessorFactory&) = delete;
    CWexaIndicationRequestProcessorFactory& operator=(const CWexaIndicationRequestProcessorFactory&) =
        delete;
};

#endif
