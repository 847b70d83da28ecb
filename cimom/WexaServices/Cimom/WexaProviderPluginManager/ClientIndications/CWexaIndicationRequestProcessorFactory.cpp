#include "CWexaIndicationRequestProcessorFactory.h"

#include "CWexaIndicationRequestProcessor.h"

CWexaIndicationRequestProcessorFactory::~CWexaIndicationRequestProcessorFactory() {}

WXNHTTPRequestProcessor* CWexaIndicationRequestProcessorFactory::createRequestProcessor() const
{
    return new CWexaIndicationRequestProcessor();
}
