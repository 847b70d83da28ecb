#include "WXNGenericHTTPStreamBuf.h"

WXNGenericHTTPStreamBuf::WXNGenericHTTPStreamBuf()
    : _streamtype(NotEncoded), _end_of_headers_marked(false), _chunk_data(false)
{
}

WXNGenericHTTPStreamBuf::~WXNGenericHTTPStreamBuf() {}

void WXNGenericHTTPStreamBuf::bufferAndHoldData() {}

void WXNGenericHTTPStreamBuf::sendHeldData() {}

void WXNGenericHTTPStreamBuf::resetBufferandHold() {}

void WXNGenericHTTPStreamBuf::reset() {}

WXNSocket* WXNGenericHTTPStreamBuf::getSocket() { return nullptr; }
