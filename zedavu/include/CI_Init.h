// The class library's component start and its suite-version text.
//
// ci_init is handed to the portability layer when the library is loaded and
// is called by its full start (dv_si_init) once, on the starting thread. It
// starts the secure-string and flow services, registers the authority,
// exception-dump and lock-dump hooks and publishes the installed suite
// versions. It never lets an exception out.
//
// CI_addSuiteVersion appends text to the published suite versions and
// publishes the text again, so the layer never keeps a stale pointer. It
// takes no lock: call it only while no other thread reads the versions.
#ifndef CI_INIT_H
#define CI_INIT_H

#include "dv_si_types.h"

DV_EXTERN_C_BEGIN

int ci_init(void);

DV_EXTERN_C_END

#ifdef __cplusplus
#include "CI_String.h"

// A null pointer is ignored; the text goes in unchanged (no newline added).
void CI_addSuiteVersion(const char* version);

// The suite-version text as collected so far.
CI_String const& CI_suiteVersions();
#endif

#endif
