// Asking a person at the terminal for a user name or a password, one byte at
// a time with echo and line editing off, so that a password never shows.
#define DV_SI_ERROR_NO_STATIC_REGISTRARS
#include <ctype.h>
#include <errno.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

#include "dv_si_error.h"
#include "dv_si_mutex.h"
#include "dv_si_security.h"
#include "dv_si_syslog.h"

namespace {

constexpr char kBell = 7;
constexpr size_t kMinPasswordMask = 10;
constexpr size_t kPasswordMaskStep = 5;

si_mutex_untracked_t prompt_mutex = SI_MUTEX_INITIALIZER;
pthread_once_t prompt_once = PTHREAD_ONCE_INIT;

// State of the prompt in progress, for the interrupt handler.
struct termios saved_tty;
struct sigaction previous_int;

void createPromptMutex()
{
    DV_SI_PANIC_IF(dv_si_mutex_untracked_init(&prompt_mutex, nullptr) != 0);
}

// Puts the terminal back and lets the interrupt do what it would have done
// without the prompt.
extern "C" void interruptedPrompt(int sig)
{
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_tty);
    pthread_mutex_unlock(&prompt_mutex);
    if (sigaction(SIGINT, &previous_int, nullptr) != 0)
        _exit(0);
    kill(getpid(), sig);
}

void writeOut(const char *text, size_t len)
{
    while (len > 0) {
        ssize_t n = write(STDOUT_FILENO, text, len);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        text += n;
        len -= static_cast<size_t>(n);
    }
}

void writeOut(char c) { writeOut(&c, 1); }

// Reads one entry; 0 or EIO. Echoes the character itself or "X".
dv_err_t readEntry(char *buf, size_t size, bool secret, size_t *stored)
{
    size_t len = 0;
    for (;;) {
        unsigned char c;
        ssize_t n = read(STDIN_FILENO, &c, 1);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            *stored = len;
            return EIO;
        }
        // End of input ends the entry as a line feed would.
        if (n == 0 || c == '\n' || c == 0xFF)
            break;
        if (c == '\b' || c == 127) {
            if (len > 0) {
                writeOut("\b \b", 3);
                --len;
            } else {
                writeOut(kBell);
            }
        } else if (isprint(c) && len < size - 1) {
            buf[len++] = static_cast<char>(c);
            writeOut(secret ? 'X' : static_cast<char>(c));
        } else {
            writeOut(kBell);
        }
    }
    *stored = len;
    return 0;
}

dv_err_t prompt(const char *text, char *buf, size_t size, bool secret)
{
    if (!buf)
        return EFAULT;
    if (size == 0)
        return EINVAL;
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
        return AUTX_ENOTTTY;

    dv_si_askuserpass_init();
    DV_SI_PANIC_IF(dv_si_mutex_untracked_lock(&prompt_mutex) != 0);

    fflush(stdout);
    if (text && *text)
        writeOut(text, strlen(text));

    if (tcgetattr(STDIN_FILENO, &saved_tty) != 0) {
        dv_err_t err = errno;
        DV_SI_PANIC_IF(dv_si_mutex_untracked_unlock(&prompt_mutex) != 0);
        return err;
    }

    struct sigaction act;
    memset(&act, 0, sizeof act);
    act.sa_handler = interruptedPrompt;
    sigemptyset(&act.sa_mask);
    bool handler_set = sigaction(SIGINT, &act, &previous_int) == 0;
    if (!handler_set)
        dv_si_syslog(SI_LOG_ERR, "Could not set sigaction in si_ask4pass\n\t%s\n",
                     dv_si_strerror(errno));

    struct termios raw = saved_tty;
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw);

    size_t len = 0;
    dv_err_t err = readEntry(buf, size, secret, &len);
    if (err == 0 && secret) {
        // Pad so that the number of "X"s does not give the length away.
        size_t shown = len;
        while (shown < kMinPasswordMask || shown % kPasswordMaskStep != 0) {
            writeOut('X');
            ++shown;
        }
    }
    buf[len] = '\0';
    writeOut('\n');

    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_tty);
    if (handler_set && sigaction(SIGINT, &previous_int, nullptr) != 0)
        dv_si_syslog(SI_LOG_ERR, "Could not reset sigaction in si_ask4pass\n\t%s\n",
                     dv_si_strerror(errno));
    DV_SI_PANIC_IF(dv_si_mutex_untracked_unlock(&prompt_mutex) != 0);
    return err;
}

} // namespace

extern "C" dv_err_t dv_si_askuserpass_init(void)
{
    pthread_once(&prompt_once, createPromptMutex);
    return 0;
}

extern "C" dv_err_t dv_si_ask4user(const char *prompt_text, char *buf, size_t size)
{
    return prompt(prompt_text, buf, size, false);
}

extern "C" dv_err_t dv_si_ask4password(const char *prompt_text, char *buf, size_t size)
{
    return prompt(prompt_text, buf, size, true);
}
