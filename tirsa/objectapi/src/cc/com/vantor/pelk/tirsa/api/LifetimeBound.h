// TIRSA_LIFETIMEBOUND marks what a function returns as living no longer than
// the object it is called on (clang's lifetimebound): a reference into a
// temporary kept past the end of its full expression is then warned of.
// Other compilers take it as nothing.
#ifndef COM_VANTOR_PELK_TIRSA_API_LIFETIMEBOUND_H
#define COM_VANTOR_PELK_TIRSA_API_LIFETIMEBOUND_H

#if defined(__clang__)
#define TIRSA_LIFETIMEBOUND [[clang::lifetimebound]]
#else
#define TIRSA_LIFETIMEBOUND
#endif

#endif
