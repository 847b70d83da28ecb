#include "WXNGenericHTTPOStream.h"

WXNGenericHTTPOStream::~WXNGenericHTTPOStream() {}

void WXNGenericHTTPOStream::close() {}

void WXNGenericHTTPOStream::bufferAndHoldData() {}

void WXNGenericHTTPOStream::sendHeldData() {}

void WXNGenericHTTPOStream::resetBufferandHold() {}

void WXNGenericHTTPOStream::markStartOfContent() {}

bool WXNGenericHTTPOStream::isAllowed() { return true; }

void WXNGenericHTTPOStream::setShutdownAbortive() {}

void WXNGenericHTTPOStream::abandonMessage() { setstate(std::ios::badbit); }

bool WXNGenericHTTPOStream::sendFile(int, int64_t, int64_t) { return false; }

bool WXNGenericHTTPOStream::sendRuns(const struct iovec*, size_t) { return false; }

WXNSocket* WXNGenericHTTPOStream::getSocket() { return nullptr; }

void WXNGenericHTTPOStream::getServerAddressString(WXNString&, WXNString&) const {}

void WXNGenericHTTPOStream::getPeerAddressString(WXNString&, WXNString&) const {}
