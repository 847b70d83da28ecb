// The start-up of the server program qumo: its command line, the settings
// directory, the single-instance lock file, the logs, the context handler
// plug-in, the server object, the shutdown closure, the start-up watchdog and
// the two start-up steps. Also the switch of the process to another user
// (called while the server object is built) and the version banner.
//
// Everything here runs on the main thread during start-up, except
// serverShutdown (the shutdown registry's thread). Failures end the process
// through the platform's server shutdown with exit code 1. The start-up is
// a series of stages (dv_si_stop_point): a stop asked for meanwhile (a
// SIGTERM) waits for the stage in progress, the server's own two start-up
// steps aside (its shutdown ends them), and the start-up goes no further.
#ifndef QUMO_STARTUP_H
#define QUMO_STARTUP_H

#include <stdint.h>

#include "IQumoCommunicationThread.h"
#include "IQumoContextManager.h"
#include "IQumoContextUtilities.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "QumoVersion.h"

// The parsed command line.
struct command_parameters {
    WXNString configDir;   // -c, else the environment; null when neither
    WXNString switchUser;  // -u; null when absent
    bool predebugFlag;     // -p
    bool daemonFlag;       // -d
    bool showVersion;      // -v as the only argument

    command_parameters() : predebugFlag(false), daemonFlag(false), showVersion(false) {}
};

// Set once by the start-up, read by the server object; cleared when the
// context handler ends.
extern WXNSmrPtr<qumo::IQumoContextManager> cimomContextManager;
extern qumo::IQumoContextUtilities* cimomContextUtilities;
extern qumo::IQumoCommunicationThread* cimomCommunicationThread;

// The whole start-up; returns 0 after -v, otherwise never.
int startup(int argc, char** argv);
// True when the command line is valid; otherwise the usage text has been
// printed to standard output.
bool parseCmdline(int argc, char** argv, command_parameters& params);
void printUsage();
// The server, security and HTTP trace logs from the "Log" settings.
void initializeLogging();
// Switches the process to the user; ends the process when that fails.
void downgradeQumoPrivileges(const WXNString& userName);
// Hands the server and security logs (and the legacy indication log) to
// the user; true when the first two succeeded.
bool changeLogFilesOwner(uint32_t uid, uint32_t gid);
// The shutdown closure: shuts the server object down once it is built;
// before that it ends the context handler itself.
void serverShutdown();
// The last step of a shutdown: clears the three variables above and ends
// the context handler in the plug-in loader, which hands it out no more.
// keepParts: work the shutdown abandoned may still be inside its parts,
// which then stay. Does nothing when no handler was connected, or again.
void endContextHandler(bool keepParts);

// Where the lock file lives: the log directory (absolute) and "QUMO.lock".
WXNString qumoLockFilePath();
// Opens, locks and writes the lock file; false when any step fails. The
// descriptor stays open (and the lock held) for the life of the process.
bool takeQumoLockFile(const WXNString& path);
// The process id of the server that holds the lock file's lock; 0 when
// none does or the file cannot be read.
long qumoLockHolder(const WXNString& path);

// A text holding an unsigned 64-bit decimal number, else fallback.
uint64_t parseLogSize(const WXNString& text, uint64_t fallback);
// StartTimeout as the watchdog uses it: at least 600 seconds.
uint32_t startWatchdogTimeout(uint32_t configured);


#endif
