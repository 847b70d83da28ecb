// WXNBuffer: the plain byte buffer (see WXNBasicBuffer.h).
#ifndef WXNBUFFER_H
#define WXNBUFFER_H

#include "WXNBasicBuffer.h"

#endif
