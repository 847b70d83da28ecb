// Weak stand-in for the operating-system version code, which lands with the
// file-system and OS queries; the real definition overrides it.
extern "C" __attribute__((weak)) int dv_si_osversion(void)
{
    return 0;
}
