// Out-of-line failure reports of the container templates.
#include "CI_ContainerFail.h"

#include "CI_Errors.h"
#include "CI_Exception.h"
#include "CI_String.h"
#include "CI_fmt.h"

void CI_ContainerPrecondFail_(char const* cond, char const* file, unsigned line)
{
    CI_ExFatal(line, CI_String(file), CI_EPRECONDFAIL, CI_String(cond)).throwThis();
}

void CI_ContainerAssertFail_(char const* cond, char const* file, unsigned line)
{
    CI_ExFatal(line, CI_String(file), CI_EASSERTFAIL, CI_String(cond)).throwThis();
}

void CI_ContainerIndexFail_(size_t index, size_t size)
{
    CI_ExFatal(CI_EIDXTOOLARGE, CI_fmt(static_cast<unsigned long>(index), 0, CI_FMT_UNSET, CI_FMT_UNSET),
               CI_fmt(static_cast<unsigned long>(size), 0, CI_FMT_UNSET, CI_FMT_UNSET))
        .throwThis();
}

void CI_ContainerSeqFull_(char const* file, unsigned line)
{
    CI_ExFatal(line, CI_String(file), CI_ESEQFULL).throwThis();
}

void CI_ContainerUnboundIter_()
{
    CI_ExError(CI_EUNBOUNDITER).throwThis();
}
