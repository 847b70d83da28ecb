// Version records.
//
// Every component describes its version in a dv_version_info_t. The list
// starts at the platform's own record (dv_platform_version) and follows
// next; libraries add their records while they are loaded and remove them
// before their texts go away. The list borrows every text: it never copies
// or frees them. Changes and walks of the list are serialised by the version
// lock; records are not changed once added.
#ifndef DV_SI_VERSION_H
#define DV_SI_VERSION_H

#include <stddef.h>

#include "dv_si_types.h"

DV_EXTERN_C_BEGIN

typedef struct dv_version_info_s {
    int32_t major_version;   // -1: the record carries only its sccs text
    int32_t minor_version;
    int32_t patch_version;
    int32_t buildnum;
    const char *component;
    const char *version;
    const char *builddate;
    const char *vendor;
    const char *copyright;
    const char *homeurl;
    const char *BV;          // build variant; empty when none
    const char *comment;     // empty when none
    const char *sccs;        // "@(#)" [ "+" ] banner line
    struct dv_version_info_s *next; // written under the version lock
} dv_version_info_t;

// The platform's record, head of the version list.
extern dv_version_info_t *dv_platform_version;

dv_err_t dv_si_version_component_init(void);

// One record as a line: in buf when given (null when size is too small),
// otherwise in heap memory the caller frees. Null for a null record, a
// banner-only record without banner, or no memory.
char *dv_si_format_version(dv_version_info_t *vi, int show_component,
                           char *buf, size_t size);

// The suite text followed by "Foundation " and the platform line; heap
// memory the caller frees; null when out of memory.
char *dv_si_format_suite_versions(void);

// The suite text is owned by its setter; only the pointer is kept.
const char *dv_si_set_suite_versions(const char *s);
const char *dv_si_get_suite_versions(void);

// Appends vi (its next is cleared) to the list; the record must outlive its
// stay in the list.
dv_err_t dv_si_add_version_info(dv_version_info_t *vi);
// Unlinks every occurrence of vi; null does nothing.
void dv_si_remove_version_info(dv_version_info_t *vi);

// Prints "<program>:" and the suite line (or the no-version text) on
// standard output.
void si_print_main_version(const char *program);

// Prints the normalised 22-digit version line of the platform's record on
// standard output, as "--version=<any>" shows it.
void si_print_normalised_version(void);

DV_EXTERN_C_END

#endif
