// The login throttle against the shipped server, with curl for every
// client: guessers of the administrator's password on one address leave
// the administrator let in from a familiar address, after a typo there
// too, and on the guessers' own address with its device token (a cookie
// jar); guessers on any number of addresses share the account's budget;
// names sprayed from many addresses are checked no faster than the
// server's bound; an address spraying fresh names has its passwords
// checked no faster than its budget of failures allows; and a flood of
// refusals is summed in the security log, one line per account and
// address per interval, leaving the earlier lines in place.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "LoginThrottleRule.h"
#include "ShippedServerTestSupport.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

using throttletest::FreeFailures;
using throttletest::mostChecked;
using throttletest::SummaryIntervalS;

const char AnswerFormat[] = "%{http_code} %header{retry-after}\\n";

// What the guessing clients were answered: checked (401 without
// Retry-After), refused unchecked (401 with it), anything else.
struct Tally {
    size_t checked = 0;
    size_t refused = 0;
    size_t other = 0;
    std::string sample;

    void add(const std::string& output)
    {
        std::istringstream lines(output);
        std::string line;
        while (std::getline(lines, line)) {
            if (line.size() < 4 || line[3] != ' ')
                continue;  // a body, or a line cut short
            if (line.compare(0, 4, "401 ") != 0) {
                ++other;
                sample = line;
            } else if (line.size() > 4) {
                ++refused;
            } else {
                ++checked;
            }
        }
    }
    void add(const Tally& t)
    {
        checked += t.checked;
        refused += t.refused;
        other += t.other;
        if (!t.sample.empty())
            sample = t.sample;
    }
};

std::string url(const servertest::ShippedServer& server)
{
    return "http://127.0.0.1:" + std::to_string(server.httpPort) + "/hello.txt";
}

// One guesser: a curl that sends the same wrong password for the account
// from the address, request after request on its connection, for the
// given seconds; its answers, one line each.
std::string guess(const servertest::ShippedServer& server, const std::string& address, const std::string& account,
                  const std::string& password, int seconds)
{
    return servertest::run("timeout -s TERM " + std::to_string(seconds) + " stdbuf -oL curl -s --interface " +
                           address + " -u " + servertest::quoted(account + ":" + password) + " -w '" +
                           AnswerFormat + "' -o /dev/null " + servertest::quoted(url(server) + "?n=[1-10000000]") +
                           " 2>/dev/null");
}

// Guessers running at once for the given seconds, each a curl of its own,
// from 127.0.0.1 or, with spread, each from an address of its own.
Tally guessAtOnce(const servertest::ShippedServer& server, int guessers, int seconds, bool spread = false)
{
    std::vector<std::thread> threads;
    std::mutex lock;
    Tally all;
    for (int g = 0; g < guessers; ++g)
        threads.emplace_back([&, g] {
            Tally t;
            t.add(guess(server, spread ? "127.1.0." + std::to_string(g + 1) : std::string("127.0.0.1"), "admin",
                        "wrong-" + std::to_string(g), seconds));
            std::lock_guard<std::mutex> guard(lock);
            all.add(t);
        });
    for (std::thread& t : threads)
        t.join();
    return all;
}

long since(Clock::time_point start)
{
    return static_cast<long>(std::chrono::duration_cast<milliseconds>(Clock::now() - start).count());
}

// Curls of many transfers at once, each its own connection from the
// address, as the user, with the password, that of(i) gives, for i up to
// count, one curl after another until the seconds end; their answers.
struct Transfer {
    std::string address;
    std::string user;
    std::string password;
};
Tally transfersAtOnce(const servertest::ShippedServer& server, size_t count,
                      const std::function<Transfer(size_t)>& of, int parallel, int seconds)
{
    wxn_test::ScratchDir scratch;
    const std::string file = scratch.path() + "/transfers";
    std::string config;
    for (size_t i = 0; i < count; ++i) {
        const Transfer t = of(i);
        config += std::string(config.empty() ? "" : "next\n") + "silent\nurl = \"" + url(server) + "?i=" +
                  std::to_string(i) + "\"\ninterface = \"" + t.address + "\"\nuser = \"" + t.user + ":" +
                  t.password + "\"\noutput = \"/dev/null\"\nwrite-out = \"" + AnswerFormat + "\"\n";
    }
    cimomtest::writeFile(file, config);
    Tally tally;
    const Clock::time_point start = Clock::now();
    for (long left = 1000L * seconds; left > 0; left = 1000L * seconds - since(start))
        tally.add(servertest::run("timeout -s TERM " + std::to_string(static_cast<double>(left) / 1000) +
                                  " stdbuf -oL curl -s --parallel --parallel-immediate --parallel-max " +
                                  std::to_string(parallel) + " -K " + servertest::quoted(file) + " 2>/dev/null"));
    return tally;
}

// The i-th of many loop-back addresses, none of 127.0.0.x.
std::string manyAddress(size_t i)
{
    return "127.1." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1);
}

// A new connection as the administrator with the right password from the
// address: the status and curl's whole time of the exchange.
struct Login {
    int status = 0;
    double seconds = 0;
};

// The class names of the server's own namespace, over CIM-XML.
std::string enumerateClassNames(const servertest::ShippedServer& server)
{
    const std::string file = server.run + "/EnumerateClassNames.xml";
    cimomtest::writeFile(file,
                         "<?xml version=\"1.0\" encoding=\"utf-8\"?><CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.0\">"
                         "<MESSAGE ID=\"1\" PROTOCOLVERSION=\"1.0\"><SIMPLEREQ><IMETHODCALL "
                         "NAME=\"EnumerateClassNames\"><LOCALNAMESPACEPATH><NAMESPACE NAME=\"root\"/><NAMESPACE "
                         "NAME=\"vantor\"/><NAMESPACE NAME=\"qumo\"/></LOCALNAMESPACEPATH></IMETHODCALL></SIMPLEREQ>"
                         "</MESSAGE></CIM>");
    return "-H 'Content-Type: application/xml; charset=utf-8' -H 'CIMOperation: MethodCall' -H 'CIMMethod: "
           "EnumerateClassNames' -H 'CIMObject: root/vantor/qumo' --data-binary @" +
           servertest::quoted(file) + " " +
           servertest::quoted("http://127.0.0.1:" + std::to_string(server.httpPort) + "/cimom");
}

// With a cookie jar, the cookies it holds are sent and those given kept;
// with a password, that one instead of the right one. retryAfter: what
// the answer's Retry-After said, empty when it had none.
Login login(const servertest::ShippedServer& server, const std::string& address, const std::string& jar = "",
            const std::string& password = "", std::string* retryAfter = nullptr)
{
    static std::mutex lock;
    std::string request;
    {
        std::lock_guard<std::mutex> guard(lock);
        request = enumerateClassNames(server);
    }
    const std::string cookies =
        jar.empty() ? std::string() : " -b " + servertest::quoted(jar) + " -c " + servertest::quoted(jar);
    const std::string out = servertest::run(
        "curl -s --max-time 30 --interface " + address + cookies + " -u " +
        servertest::quoted("admin:" + (password.empty() ? server.password : password)) +
        " -o /dev/null -w '%{http_code} %{time_total} %header{retry-after}' " + request);
    Login l;
    std::istringstream in(out);
    in >> l.status >> l.seconds;
    if (retryAfter != nullptr) {
        retryAfter->clear();
        in >> *retryAfter;
    }
    return l;
}

// Once the guessing has stopped and the guesses under way have had their
// answers, the administrator is let in on the guessers' address too: the
// throttle locks no account out. The server is stopped with no request
// under way.
bool letInAgain(const servertest::ShippedServer& server)
{
    return cimomtest::waitUntil([&] { return login(server, "127.0.0.1").status == 200; }, 30);
}

std::string securityLog(const servertest::ShippedServer& server)
{
    return wxn_test::readFile(server.run + "/logs/securitylog.txt");
}

TEST(LoginThrottleEndToEnd, GuessersOnOneAddressLeaveTheAdministratorLetInOnAFamiliarOne)
{
    servertest::ShippedServer server;
    ASSERT_TRUE(server.started) << server.diagnostics();
    ASSERT_FALSE(server.password.empty()) << server.diagnostics();
    // The administrator has logged in from 127.0.0.2 before.
    ASSERT_EQ(200, login(server, "127.0.0.2").status);

    const int guessers = 8;
    const int guessingSeconds = 10;
    const Clock::time_point start = Clock::now();
    Tally guessed;
    std::thread guessing([&] { guessed = guessAtOnce(server, guessers, guessingSeconds); });

    // Once the guesses are past the free failures, a new connection of the
    // administrator every half second until the guessing ends.
    const bool throttled = cimomtest::waitUntil(
        [&] { return securityLog(server).find("ms after repeated failures") != std::string::npos; }, 30);
    std::vector<std::thread> logins;
    std::vector<Login> answers(static_cast<size_t>(2 * guessingSeconds));
    size_t opened = 0;
    for (Clock::time_point next = Clock::now();
         throttled && since(start) < 1000L * guessingSeconds - 500 && opened < answers.size();
         next += milliseconds(500)) {
        std::this_thread::sleep_until(next);
        logins.emplace_back([&, opened] { answers[opened] = login(server, "127.0.0.2"); });
        ++opened;
    }
    for (std::thread& t : logins)
        t.join();
    guessing.join();
    answers.resize(opened);

    size_t letIn = 0;
    double slowest = 0;
    double total = 0;
    for (const Login& l : answers) {
        letIn += l.status == 200 ? 1 : 0;
        slowest = std::max(slowest, l.seconds);
        total += l.seconds;
    }
    std::cout << "guessing: " << guessers << " guessers for " << guessingSeconds << " s: " << guessed.checked
              << " guesses checked, " << guessed.refused << " refused at once; the administrator from another "
              << "address: " << letIn << " of " << opened << " let in, mean "
              << (opened > 0 ? 1000 * total / static_cast<double>(opened) : 0.0) << " ms, slowest "
              << 1000 * slowest << " ms" << std::endl;

    ASSERT_TRUE(throttled) << securityLog(server);
    EXPECT_GE(opened, 10u);
    for (size_t i = 0; i < answers.size(); ++i) {
        EXPECT_EQ(200, answers[i].status) << "connection " << i;
        EXPECT_LT(answers[i].seconds, 1.0) << "connection " << i;
    }
    // What last round achieved holds: the guesses are refused at once past
    // the free failures, and the few checked wait their delay.
    EXPECT_EQ(0u, guessed.other) << guessed.sample;
    EXPECT_GT(guessed.refused, guessed.checked);
    EXPECT_LE(guessed.checked, mostChecked(since(start))) << "guesses checked";
    EXPECT_TRUE(letInAgain(server));
    EXPECT_EQ(4, server.stop()) << server.diagnostics();
}

// Guessers on 300 addresses, each guess from the next address, more
// addresses than the guesses the account's budget lets through: the
// account's budget bounds them all, a new address as much as one that
// failed. The administrator meanwhile, on an address it logged in from
// before, makes a typo and is let in at once after it, again and again.
TEST(LoginThrottleEndToEnd, GuessersOnAnyNumberOfAddressesShareTheAccountsBudgetAndATypoCostsLittle)
{
    servertest::ShippedServer server;
    ASSERT_TRUE(server.started) << server.diagnostics();
    ASSERT_FALSE(server.password.empty()) << server.diagnostics();
    ASSERT_EQ(200, login(server, "127.0.0.2").status);

    const size_t addresses = 300;
    const int guessingSeconds = 10;
    Tally guessed;
    const Clock::time_point start = Clock::now();
    std::thread guessing([&] {
        guessed = transfersAtOnce(
            server, 10 * addresses,
            [&](size_t i) { return Transfer{manyAddress(i % addresses), "admin", "wrong-" + std::to_string(i)}; }, 16,
            guessingSeconds);
    });
    // Once the account's budget is spent: a typo, then the right password.
    const bool throttled = cimomtest::waitUntil(
        [&] { return securityLog(server).find("ms after repeated failures") != std::string::npos; }, 30);
    struct Pair {
        Login typo;
        std::string typoRetryAfter;
        Login right;
    };
    std::vector<Pair> pairs;
    while (throttled && since(start) < 1000L * guessingSeconds - 1500) {
        Pair p;
        p.typo = login(server, "127.0.0.2", "", "a-typo", &p.typoRetryAfter);
        p.right = login(server, "127.0.0.2");
        pairs.push_back(p);
    }
    guessing.join();
    const long elapsed = since(start);
    std::cout << "guessing from " << addresses << " addresses for " << elapsed << " ms: " << guessed.checked
              << " guesses checked, " << guessed.refused << " refused at once; the administrator's typo and login "
              << pairs.size() << " times" << std::endl;

    ASSERT_TRUE(throttled) << securityLog(server);
    EXPECT_EQ(0u, guessed.other) << guessed.sample;
    EXPECT_LE(guessed.checked, mostChecked(elapsed)) << "guesses checked in " << elapsed << " ms";
    EXPECT_GT(guessed.refused, addresses);
    ASSERT_GE(pairs.size(), 2u);
    for (size_t i = 0; i < pairs.size(); ++i) {
        EXPECT_EQ(401, pairs[i].typo.status) << "typo " << i;
        EXPECT_EQ("", pairs[i].typoRetryAfter) << "typo " << i << " checked, not refused";
        EXPECT_LT(pairs[i].typo.seconds, 1.0) << "typo " << i;
        EXPECT_EQ(200, pairs[i].right.status) << "login " << i;
        EXPECT_LT(pairs[i].right.seconds, 1.0) << "login " << i;
    }
    EXPECT_TRUE(letInAgain(server));
    EXPECT_EQ(4, server.stop()) << server.diagnostics();
}

// The administrator logs in on 127.0.0.1, keeping its cookies; then
// guessers on that very address spend the address's and the account's
// budgets. With its device token the administrator is let in at once, a
// typo of its own among them; without, it is refused like the guessers.
TEST(LoginThrottleEndToEnd, ADeviceTokenLetsTheAdministratorInOnTheGuessersOwnAddress)
{
    servertest::ShippedServer server;
    ASSERT_TRUE(server.started) << server.diagnostics();
    ASSERT_FALSE(server.password.empty()) << server.diagnostics();
    wxn_test::ScratchDir scratch;
    const std::string jar = scratch.path() + "/cookies";
    // The second login sends the session cookie back: a client that keeps
    // them is given the token.
    ASSERT_EQ(200, login(server, "127.0.0.1", jar).status);
    ASSERT_EQ(200, login(server, "127.0.0.1", jar).status);
    // The token, kept for the site, out of scripts' reach.
    const std::string kept = wxn_test::readFile(jar);
    const std::regex device("#HttpOnly_127\\.0\\.0\\.1\tFALSE\t/\tFALSE\t\\d+\tQumoDevice\t1\\.\\d+\\.[0-9a-f]{32}\\.[0-9a-f]{64}\n");
    ASSERT_TRUE(std::regex_search(kept, device)) << kept;
    // Only the token: a session cookie would let the requests in unchecked.
    const std::string onlyToken = scratch.path() + "/token";
    {
        std::string lines;
        std::istringstream in(kept);
        for (std::string line; std::getline(in, line);)
            if (line.find("\tQumoSecurity\t") == std::string::npos)
                lines += line + "\n";
        cimomtest::writeFile(onlyToken, lines);
    }

    const int guessingSeconds = 10;
    Tally guessed;
    const Clock::time_point start = Clock::now();
    std::thread guessing([&] { guessed = guessAtOnce(server, 8, guessingSeconds); });
    const bool throttled = cimomtest::waitUntil(
        [&] { return securityLog(server).find("ms after repeated failures") != std::string::npos; }, 30);
    std::vector<Login> withToken;
    std::vector<std::string> typoRetryAfter;
    size_t refusedWithout = 0;
    size_t tried = 0;
    while (throttled && since(start) < 1000L * guessingSeconds - 1500) {
        std::string retry;
        const Login typo = login(server, "127.0.0.1", onlyToken, "a-typo", &retry);
        EXPECT_EQ(401, typo.status);
        typoRetryAfter.push_back(retry);
        withToken.push_back(login(server, "127.0.0.1", onlyToken));
        login(server, "127.0.0.1", "", "", &retry);
        refusedWithout += retry.empty() ? 0 : 1;
        ++tried;
    }
    guessing.join();
    std::cout << "guessers on the administrator's address: " << guessed.checked << " checked, " << guessed.refused
              << " refused; with the token " << withToken.size() << " logins, without it " << refusedWithout
              << " of " << tried << " refused" << std::endl;

    ASSERT_TRUE(throttled) << securityLog(server);
    ASSERT_GE(withToken.size(), 2u);
    for (size_t i = 0; i < withToken.size(); ++i) {
        EXPECT_EQ("", typoRetryAfter[i]) << "typo " << i << " checked, not refused";
        EXPECT_EQ(200, withToken[i].status) << "login " << i;
        EXPECT_LT(withToken[i].seconds, 1.0) << "login " << i;
    }
    EXPECT_GT(refusedWithout, 0u) << "without the token it shares the guessers' budget";
    EXPECT_EQ(0u, guessed.other) << guessed.sample;
    EXPECT_LE(guessed.checked, mostChecked(since(start)));
    EXPECT_TRUE(letInAgain(server));
    EXPECT_EQ(4, server.stop()) << server.diagnostics();
}

// Fresh names from a thousand addresses, each name and address within its
// own free failures: the server's bound is what holds them, ten failures
// a second however many ask.
TEST(LoginThrottleEndToEnd, NamesSprayedFromManyAddressesAreCheckedNoFasterThanTheServersBound)
{
    servertest::ShippedServer server;
    ASSERT_TRUE(server.started) << server.diagnostics();
    ASSERT_EQ(200, login(server, "127.0.0.2").status);

    const size_t addresses = 1000;
    const int seconds = 8;
    const Clock::time_point start = Clock::now();
    const Tally sprayed = transfersAtOnce(
        server, 5 * addresses,
        [&](size_t i) { return Transfer{manyAddress(i % addresses), "sprayed-" + std::to_string(i), "wrong"}; }, 16,
        seconds);
    const long elapsed = since(start);
    std::cout << "spraying from " << addresses << " addresses for " << elapsed << " ms: " << sprayed.checked
              << " checked, " << sprayed.refused << " refused at once" << std::endl;

    EXPECT_EQ(0u, sprayed.other) << sprayed.sample;
    EXPECT_GT(sprayed.refused, 0u);
    EXPECT_GE(sprayed.checked, throttletest::ServerFailuresPerSecond);
    EXPECT_LE(sprayed.checked, throttletest::ServerFailuresPerSecond * static_cast<size_t>(elapsed / 1000 + 1))
        << "checked in " << elapsed << " ms";
    // The administrator on its familiar address is not held to it.
    EXPECT_EQ(200, login(server, "127.0.0.2").status);
    EXPECT_EQ(4, server.stop()) << server.diagnostics();
}

TEST(LoginThrottleEndToEnd, AnAddressSprayingFreshNamesHasItsPasswordsCheckedWithinItsBudget)
{
    servertest::ShippedServer server;
    ASSERT_TRUE(server.started) << server.diagnostics();
    ASSERT_EQ(200, login(server, "127.0.0.2").status);

    // 400 names, each tried once at a time over its own connection: four
    // curls of a hundred parallel transfers, going round their names.
    const int processes = 4;
    const int namesEach = 100;
    const int rounds = 300;
    const int seconds = 10;
    wxn_test::ScratchDir scratch;
    for (int p = 0; p < processes; ++p) {
        std::string config;
        for (int r = 0; r < rounds; ++r)
            for (int n = 0; n < namesEach; ++n)
                config += std::string(config.empty() ? "" : "next\n") + "silent\nurl = \"" + url(server) +
                          "?r=" + std::to_string(r) + "\"\nuser = \"sprayed-" + std::to_string(p * namesEach + n) +
                          ":wrong\"\noutput = \"/dev/null\"\nwrite-out = \"" + AnswerFormat + "\"\n";
        cimomtest::writeFile(scratch.path() + "/spray" + std::to_string(p), config);
    }
    std::vector<std::thread> threads;
    std::mutex lock;
    Tally sprayed;
    const Clock::time_point start = Clock::now();
    for (int p = 0; p < processes; ++p)
        threads.emplace_back([&, p] {
            Tally t;
            t.add(servertest::run("timeout -s TERM " + std::to_string(seconds) +
                                  " stdbuf -oL curl -s --interface 127.0.0.1 --parallel --parallel-immediate "
                                  "--parallel-max " +
                                  std::to_string(namesEach) + " -K " +
                                  servertest::quoted(scratch.path() + "/spray" + std::to_string(p)) + " 2>/dev/null"));
            std::lock_guard<std::mutex> guard(lock);
            sprayed.add(t);
        });
    for (std::thread& t : threads)
        t.join();
    const long elapsed = since(start);
    std::cout << "spraying: " << processes * namesEach << " names at once for " << elapsed << " ms: "
              << sprayed.checked << " passwords checked ("
              << 1000.0 * static_cast<double>(sprayed.checked) / static_cast<double>(elapsed) << " a second, budget "
              << mostChecked(elapsed) << "), " << sprayed.refused << " refused at once" << std::endl;

    EXPECT_EQ(0u, sprayed.other) << sprayed.sample;
    EXPECT_GT(sprayed.refused, 0u);
    EXPECT_GE(sprayed.checked, FreeFailures);
    EXPECT_LE(sprayed.checked, mostChecked(elapsed)) << "passwords checked in " << elapsed << " ms";
    // The budget is the address's: the administrator's own is let in.
    EXPECT_EQ(200, login(server, "127.0.0.2").status);
    EXPECT_TRUE(letInAgain(server));
    EXPECT_EQ(4, server.stop()) << server.diagnostics();
}

TEST(LoginThrottleEndToEnd, AFloodOfRefusalsIsSummedAndLeavesTheEarlierLines)
{
    servertest::ShippedServer server;
    ASSERT_TRUE(server.started) << server.diagnostics();
    ASSERT_FALSE(server.password.empty()) << server.diagnostics();

    // An earlier line: a failed login of another account from elsewhere.
    Tally early;
    early.add(servertest::run("curl -s --interface 127.0.0.3 -u early-user:wrong -o /dev/null -w '" +
                              std::string(AnswerFormat) + "' " + servertest::quoted(url(server))));
    ASSERT_EQ(1u, early.checked);
    const std::string earlier = "Authenticated failed. User \"early-user\" from client 127.0.0.3";
    ASSERT_NE(std::string::npos, securityLog(server).find(earlier)) << securityLog(server);

    // Longer than an interval: each guesser is refused at once, request
    // after request.
    const Clock::time_point start = Clock::now();
    const int guessers = 4;
    const Tally flood = guessAtOnce(server, guessers, static_cast<int>(SummaryIntervalS) + 5);
    const long elapsed = since(start);
    ASSERT_EQ(0u, flood.other) << flood.sample;
    ASSERT_GT(flood.refused, 1000u);

    // The sum of the last interval is written by the first attempt after
    // it: the administrator's, from another address, until every refusal
    // is in a line.
    const std::regex summed("(\\d+) login attempts? for user \"admin\" from client 127\\.0\\.0\\.1 refused "
                            "unchecked in (\\d+) s after repeated failures");
    size_t lines = 0;
    size_t counted = 0;
    std::vector<long> intervals;
    int letIn = 0;
    const bool all = cimomtest::waitUntil(
        [&] {
            letIn += login(server, "127.0.0.2").status == 200 ? 1 : 0;
            const std::string log = securityLog(server);
            lines = 0;
            counted = 0;
            intervals.clear();
            for (std::sregex_iterator it(log.begin(), log.end(), summed), end; it != end; ++it) {
                ++lines;
                counted += std::stoul((*it)[1]);
                intervals.push_back(std::stol((*it)[2]));
            }
            return counted >= flood.refused;
        },
        3 * static_cast<int>(SummaryIntervalS));
    const std::string log = securityLog(server);
    std::cout << "flood: " << flood.refused << " refusals in " << elapsed << " ms summed in " << lines
              << " lines; the security log " << log.size() << " bytes" << std::endl;

    // A guesser stopped while its request was under way saw no answer.
    EXPECT_TRUE(all) << counted << " of " << flood.refused << " refusals summed";
    EXPECT_LE(counted, flood.refused + guessers);
    EXPECT_GE(lines, 1u);
    EXPECT_LE(lines, static_cast<size_t>(elapsed / (1000 * SummaryIntervalS) + 2));
    for (long s : intervals)
        EXPECT_LE(s, 3 * SummaryIntervalS) << "an interval of " << s << " s";
    EXPECT_NE(std::string::npos, log.find(earlier)) << "the earlier line is gone";
    // No other line names the refused attempts one by one.
    size_t fromGuessers = 0;
    for (size_t at = log.find("from client 127.0.0.1"); at != std::string::npos;
         at = log.find("from client 127.0.0.1", at + 1))
        ++fromGuessers;
    EXPECT_LE(fromGuessers, lines + 3 * (flood.checked + 1)) << "lines about the guessers' address";
    // The administrator's logins from another address have no failures
    // there to tell of; the first on the guessers' address says how many
    // came before it from there.
    EXPECT_GE(letIn, 1);
    EXPECT_EQ(std::string::npos, log.find("login succeeded. User \"admin\" from client 127.0.0.2")) << log;
    EXPECT_TRUE(letInAgain(server));
    const std::string after = securityLog(server);
    std::smatch success;
    ASSERT_TRUE(std::regex_search(
        after, success,
        std::regex("Basic authentication: login succeeded\\. User \"admin\" from client 127\\.0\\.0\\.1 after "
                   "(\\d+) failed logins")))
        << after;
    EXPECT_GE(std::stoul(success[1]), flood.checked);
    EXPECT_LE(std::stoul(success[1]), flood.checked + guessers);
    EXPECT_EQ(4, server.stop()) << server.diagnostics();
}

}  // namespace
