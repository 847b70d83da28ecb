// The one instance the library itself uses: the exception log's ring.
#include "CI_CircularBuffer.h"

#include "CI_String.h"

template class CI_CircularBuffer<CI_String>;
