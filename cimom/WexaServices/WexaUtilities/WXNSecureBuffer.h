// WXNSecureBuffer: the byte buffer whose memory is wiped when its last
// holder releases it (see WXNBasicBuffer.h).
#ifndef WXNSECUREBUFFER_H
#define WXNSECUREBUFFER_H

#include "WXNBasicBuffer.h"

#endif
