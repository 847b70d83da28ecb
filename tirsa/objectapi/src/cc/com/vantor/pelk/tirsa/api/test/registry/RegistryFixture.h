// What the registry tests' provider library exports besides its session
// manager factories (entries "tirsatest.fixture.Session",
// "tirsatest.fixture.Other", "tirsatest.fixture.Null" returning null and
// "tirsatest.fixture.Throwing" throwing). A session made for instance I
// reads these keys of its settings:
//   I/fixture.classes   "all" (the fixture classes, the default), "none",
//                       or one class C: "plain" (root/n:C), "h1"
//                       (//H1/root/n:C) or "h2" (//h2/root/n:C)
//   I/fixture.start     "runtime", "object" or "other": start() throws so
//   I/fixture.start.keep "true": a session whose start fails keeps a
//                       reference to itself until tirsatest_fixture_release_kept
//   I/fixture.acquire   the same as fixture.start, for making the session
//   I/fixture.cache     the same, for reading the cached instances
//   I/fixture.peer      a session identifier that the session opens and
//                       drops again on every enumeration
// The counts run from the library's load.
#ifndef TIRSA_TEST_REGISTRY_REGISTRYFIXTURE_H
#define TIRSA_TEST_REGISTRY_REGISTRYFIXTURE_H

extern "C" {
struct TirsaFixtureCounts {
    unsigned factories;       // managers made
    unsigned managersAlive;   // managers not yet destroyed
    unsigned sessionsMade;
    unsigned sessionsAlive;
    unsigned starts;
    unsigned doubleStarts;    // start() on a session already started
    unsigned maxManagersPerEntry;  // most managers alive at once for one entry
};
typedef void (*TirsaFixtureCountsFn)(TirsaFixtureCounts*);
typedef void (*TirsaFixtureReleaseFn)();
}

#endif
