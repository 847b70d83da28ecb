#include "WXNGenericHTTPIStream.h"

WXNGenericHTTPIStream::~WXNGenericHTTPIStream() {}

void WXNGenericHTTPIStream::close() {}

void WXNGenericHTTPIStream::markStartOfContent() {}

void WXNGenericHTTPIStream::expectContinue() {}

bool WXNGenericHTTPIStream::isContinueAwaited() const { return false; }

void WXNGenericHTTPIStream::setShutdownAbortive() {}

WXNSocket* WXNGenericHTTPIStream::getSocket() { return nullptr; }
