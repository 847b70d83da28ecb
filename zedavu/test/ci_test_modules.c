/*
 * Small modules for the module-class tests, built from this one file:
 * libzvtestlib_a.so and libzvtestlib_b.so (ZV_TESTMOD_LIBRARY, a function name),
 * zvtestprog.po (ZV_TESTMOD_PROGRAM, with si_main) and zvtestnomain.po
 * (a program module without si_main).
 */
#include <stddef.h>

#if defined(ZV_TESTMOD_LIBRARY)
/* Named per library (ZV_TESTMOD_LIBRARY), so that two loaded at once do not
 * define the same symbol. */
int ZV_TESTMOD_LIBRARY(void)
{
    return 42;
}
#elif defined(ZV_TESTMOD_PROGRAM)
/* Hands back its first argument, so a caller can see the vector arrived. */
void *si_main(char **argv)
{
    return argv[0];
}
#else
int zvtestnomain_entry(void)
{
    return 7;
}
#endif
