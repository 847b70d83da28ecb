// runTests: the entry of the unit-test driver built into the server. It
// does nothing: the server's tests are separate programs. Safe on any thread.
#ifndef QUMO_RUN_TESTS_H
#define QUMO_RUN_TESTS_H

void runTests();

#endif
