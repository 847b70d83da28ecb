#include "WXNHTTPRequestProcessorFactory.h"

#include "WXNHTTPRequestProcessor.h"

WXNHTTPRequestProcessorFactory::~WXNHTTPRequestProcessorFactory() {}

WXNHTTPRequestProcessor* WXNHTTPRequestProcessorFactory::createRequestProcessor() const
{
    return new WXNHTTPRequestProcessor();
}
