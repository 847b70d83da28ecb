/*
 * Small modules for the loader tests, built from this one file:
 * libdvtestmod.so (DV_TESTMOD_LIBRARY), dvtestprog.po (DV_TESTMOD_PROGRAM,
 * with si_main) and dvtestnomain.po (neither: a program module without
 * si_main). Plain C, so that nothing pins the modules in memory and an
 * unload really unloads.
 */
#include <stddef.h>

#if defined(DV_TESTMOD_LIBRARY)
int dvtestmod_value = 42;

int dvtestmod_twice(int x)
{
    return 2 * x;
}
#elif defined(DV_TESTMOD_PROGRAM)
/* Hands back its first argument, so a caller can see the vector arrived. */
void *si_main(char **argv)
{
    return argv[0];
}
#else
int dvtestnomain_entry(void)
{
    return 7;
}
#endif
