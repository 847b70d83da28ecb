/* The shared ThreadSanitizer runtime initialises in its own constructor,
 * which runs after those of the libraries loaded before it; one of them
 * allocating first (libp11-kit does, through newlocale) would crash the
 * program. A program initialises the runtime before every constructor, as
 * the static runtime's own start does. */
void __tsan_init(void);

__attribute__((section(".preinit_array"), used)) static void (*const qumo_tsan_preinit)(void) = __tsan_init;
