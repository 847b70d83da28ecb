// The file search over a CI_Filespec: see CI_FilespecIterator.h.
#ifndef CI_FILESEARCH_H
#define CI_FILESEARCH_H

#include "CI_FilespecIterator.h"

#endif
