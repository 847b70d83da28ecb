/*
 * Stand-in for the program module "shutdown" (shutdown.po) in tests: what the
 * real module does, minus the shutdown registry.
 *
 * si_main(argv): argv[0] is the exit code as decimal text. When
 * QUMO_TEST_SHUTDOWN_FILE names a file, the line "shutdown module code %d"
 * is appended to it, so a test can see that this path was taken. Then the
 * process exits with the code; with QUMO_TEST_SHUTDOWN_RETURN set (non-empty)
 * it returns instead, to exercise the caller's fallback.
 */
#include <stdio.h>
#include <stdlib.h>

void *si_main(char **argv)
{
    int code = atoi(argv[0]);
    const char *path = getenv("QUMO_TEST_SHUTDOWN_FILE");
    if (path != NULL && path[0] != '\0') {
        FILE *f = fopen(path, "a");
        if (f != NULL) {
            fprintf(f, "shutdown module code %d\n", code);
            fclose(f);
        }
    }
    const char *ret = getenv("QUMO_TEST_SHUTDOWN_RETURN");
    if (ret != NULL && ret[0] != '\0')
        return NULL;
    exit(code);
}
