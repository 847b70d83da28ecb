#include "WXNGenericHTTPIStream.h"

WXNGenericHTTPIStream::~WXNGenericHTTPIStream() {}

void WXNGenericHTTPIStream::close() {}

void WXNGenericHTTPIStream::markStartOfContent() {}

void WXNGenericHTTPIStream::setShutdownAbortive() {}

WXNSocket* WXNGenericHTTPIStream::getSocket() { return nullptr; }
