// Failure reports of the container templates, kept out of line so that the
// templates stay small and need no exception headers. Each throws and never
// returns:
//   CI_ContainerPrecondFail_: CI_ExFatal CI_EPRECONDFAIL, the condition's
//     text and the location;
//   CI_ContainerAssertFail_: CI_ExFatal CI_EASSERTFAIL, likewise;
//   CI_ContainerIndexFail_: CI_ExFatal CI_EIDXTOOLARGE, index and size in
//     decimal;
//   CI_ContainerSeqFull_: CI_ExFatal CI_ESEQFULL with the location;
//   CI_ContainerUnboundIter_: CI_ExError CI_EUNBOUNDITER.
#ifndef CI_CONTAINERFAIL_H
#define CI_CONTAINERFAIL_H

#include <stddef.h>

[[noreturn]] void CI_ContainerPrecondFail_(char const* cond, char const* file, unsigned line);
[[noreturn]] void CI_ContainerAssertFail_(char const* cond, char const* file, unsigned line);
[[noreturn]] void CI_ContainerIndexFail_(size_t index, size_t size);
[[noreturn]] void CI_ContainerSeqFull_(char const* file, unsigned line);
[[noreturn]] void CI_ContainerUnboundIter_();

#define CI_CONTAINER_PRECOND_(cond)                                     \
    do {                                                                \
        if (!(cond))                                                    \
            CI_ContainerPrecondFail_(#cond, __FILE__, __LINE__);        \
    } while (0)

#endif
