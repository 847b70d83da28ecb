// Which sanitizer a build runs under, for the few places that must leave
// out what that sanitizer cannot follow: ThreadSanitizer supports no new
// threads in a child forked from a threaded process, sees none of the
// synchronisation of code built without it (an embedded Java VM), and
// reports deliberate misuse of a lock as an error of its own.
//
// DV_SI_UNDER_TSAN is defined (as 1) when ThreadSanitizer instruments this
// translation unit, with GCC or clang.
#ifndef DV_SI_SANITIZER_H
#define DV_SI_SANITIZER_H

#if defined(__SANITIZE_THREAD__)
#define DV_SI_UNDER_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define DV_SI_UNDER_TSAN 1
#endif
#endif

#endif
