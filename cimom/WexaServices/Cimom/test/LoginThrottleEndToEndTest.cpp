// The login throttle against the shipped server, with curl for every
// client: guessers of the administrator's password on one address leave
// the administrator let in from a familiar address, after a typo there
// too, and on the guessers' own address with its device token (a cookie
// jar); guessers on any number of addresses share the account's budget;
// names sprayed from many addresses are checked no faster than the
// server's bound; an address spraying fresh names has its passwords
// checked no faster than its budget of failures allows; and a spray from
// many addresses is summed in the security log, a line per account and
// address per interval with the counts, leaving the changes made before
// it in the log; and the server's bound, shared over the holders of
// networks in turns, lets a right password from a new network in during a
// spray, its refusals answered 503, a new network of the spray's own /16
// too once each of the spray's networks has failed its check.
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
// Retry-After), refused unchecked (401 with it, or 503 with it: busy, the
// server's bound alone), anything else.
struct Tally {
    size_t checked = 0;
    size_t refused = 0;
    size_t busy = 0;
    size_t other = 0;
    std::string sample;

    void add(const std::string& output)
    {
        std::istringstream lines(output);
        std::string line;
        while (std::getline(lines, line)) {
            if (line.size() < 4 || line[3] != ' ')
                continue;  // a body, or a line cut short
            if (line.compare(0, 4, "503 ") == 0 && line.size() > 4) {
                ++refused;
                ++busy;
            } else if (line.compare(0, 4, "401 ") != 0) {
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
        busy += t.busy;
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

// Whether the administrator's budget over unfamiliar addresses (or, given
// a familiar address, that address's) is spent: a wrong password from an
// address of no one (from that address) is refused unchecked (while it is
// not, the probe is one more failure of the budget).
bool budgetSpent(const servertest::ShippedServer& server, const std::string& address = "127.9.0.1")
{
    std::string retryAfter;
    login(server, address, "", "a-probe", &retryAfter);
    return !retryAfter.empty();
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
        [&] { return budgetSpent(server); }, 30);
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
        [&] { return budgetSpent(server); }, 30);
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
    const std::regex device("#HttpOnly_127\\.0\\.0\\.1\tFALSE\t/\tFALSE\t\\d+\tQumoDevice\t2\\.\\d+\\.[0-9a-f]{32}\\.[0-9a-f]{64}\n");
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
    // The guessers' address is the administrator's familiar one: its budget.
    const bool throttled = cimomtest::waitUntil([&] { return budgetSpent(server, "127.0.0.1"); }, 30);
    std::vector<Login> withToken;
    std::vector<std::string> typoRetryAfter;
    size_t refusedWithout = 0;
    size_t letInWithout = 0;
    size_t tried = 0;
    while (throttled && since(start) < 1000L * guessingSeconds - 1500) {
        std::string retry;
        const Login typo = login(server, "127.0.0.1", onlyToken, "a-typo", &retry);
        EXPECT_EQ(401, typo.status);
        typoRetryAfter.push_back(retry);
        withToken.push_back(login(server, "127.0.0.1", onlyToken));
        letInWithout += login(server, "127.0.0.1", "", "", &retry).status == 200 ? 1 : 0;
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
    // Without the token the administrator shares the address's budget: let
    // in at a moment no guess was under way, its success forgets the
    // address's failures, and the guessers' budget starts again.
    EXPECT_LE(guessed.checked, mostChecked(since(start)) * (1 + letInWithout))
        << letInWithout << " logins without the token let in";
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

// The settings of a server whose bound of unfamiliar checks is the one
// given a second.
std::function<void(const std::string&)> boundOf(size_t bound)
{
    return [bound](const std::string& conf) {
        const std::string path = conf + "/Security_settings.xml";
        std::string text = wxn_test::readFile(path);
        const std::string shipped = "Name=\"UnfamiliarLoginsPerSecond\" Type=\"uint32\" Value=\"10\"";
        const size_t at = text.find(shipped);
        ASSERT_NE(std::string::npos, at) << text;
        text.replace(at, shipped.size(), "Name=\"UnfamiliarLoginsPerSecond\" Type=\"uint32\" Value=\"" +
                                             std::to_string(bound) + "\"");
        cimomtest::writeFile(path, text);
    };
}

// A spray of fresh names, count transfers as of(i) gives them, for the
// seconds; meanwhile, once meanwhile has run, the administrator's right
// password from new networks, from(n) for the n-th, one login after
// another until 1.5 s before the spray ends.
struct DuringSpray {
    Tally sprayed;
    std::vector<Login> fromNew;
    long elapsed = 0;
};
DuringSpray loginsDuringSpray(const servertest::ShippedServer& server, size_t count,
                              const std::function<Transfer(size_t)>& of, int seconds,
                              const std::function<void()>& meanwhile, const std::function<std::string(int)>& from)
{
    DuringSpray d;
    const Clock::time_point start = Clock::now();
    std::thread spraying([&] { d.sprayed = transfersAtOnce(server, count, of, 16, seconds); });
    meanwhile();
    for (int n = 0; since(start) < 1000L * seconds - 1500; ++n)
        d.fromNew.push_back(login(server, from(n)));
    spraying.join();
    d.elapsed = since(start);
    std::cout << "spraying for " << d.elapsed << " ms: " << d.sprayed.checked << " checked, " << d.sprayed.refused
              << " refused at once (" << d.sprayed.busy << " for the server's bound); the administrator from new "
              << "networks " << d.fromNew.size() << " times" << std::endl;
    return d;
}

// Each of the administrator's logins let in at the next turn, within the
// bound's second; the spray keeping the bound full, held to it, answered
// nothing else.
void expectLetInAtTheNextTurn(const DuringSpray& d, size_t bound)
{
    ASSERT_GE(d.fromNew.size(), 2u);
    for (size_t i = 0; i < d.fromNew.size(); ++i) {
        EXPECT_EQ(200, d.fromNew[i].status) << "login " << i;
        // Places free within the bound's second.
        EXPECT_LT(d.fromNew[i].seconds, 2.0) << "login " << i;
    }
    EXPECT_EQ(0u, d.sprayed.other) << d.sprayed.sample;
    EXPECT_GT(d.sprayed.busy, 0u);
    EXPECT_GE(d.sprayed.checked, bound);
    EXPECT_LE(d.sprayed.checked, bound * static_cast<size_t>(d.elapsed / 1000 + 1));
}

// Fresh names sprayed from a thousand addresses of four networks keep the
// server's bound (set to 5 a second) full; a refusal for the bound alone is
// 503 with Retry-After, never taken for a wrong password: while the bound
// is full, of two attempts at once from one new network the one that comes
// second is refused, one of a network waiting for its turn at a time. The
// bound goes to the holders of networks in turns: the administrator's
// right password from a new network, in a /16 the spray does not use, is
// checked once the spray's one holder has had its turn, every time, and
// the spray still has no more than the bound checked.
TEST(LoginThrottleEndToEnd, ARightPasswordFromANewNetworkIsCheckedAtTheNextTurnOfTheServersBound)
{
    const size_t bound = 5;
    servertest::ShippedServer server(boundOf(bound));
    ASSERT_TRUE(server.started) << server.diagnostics();
    ASSERT_EQ(200, login(server, "127.0.0.2").status);

    const size_t addresses = 1000;
    const int seconds = 8;
    // Two fresh names at once from a new network.
    int pair = 0;
    std::string retryAfter;
    bool full = false;
    const auto pairs = [&] {
        full = cimomtest::waitUntil(
            [&] {
                wxn_test::ScratchDir scratch;
                const std::string file = scratch.path() + "/pair";
                std::string config;
                for (int i = 1; i <= 2; ++i)
                    config += std::string(i == 1 ? "" : "next\n") + "silent\nurl = \"" + url(server) +
                              "\"\ninterface = \"127." + std::to_string(200 + pair % 50) + ".0." + std::to_string(i) +
                              "\"\nuser = \"pair-" + std::to_string(pair) + "-" + std::to_string(i) +
                              ":wrong\"\noutput = \"/dev/null\"\nwrite-out = \"" + AnswerFormat + "\"\n";
                ++pair;
                cimomtest::writeFile(file, config);
                std::istringstream answers(servertest::run("curl -s --max-time 30 --parallel --parallel-immediate -K " +
                                                           servertest::quoted(file) + " 2>/dev/null"));
                for (std::string line; std::getline(answers, line);)
                    if (line.compare(0, 4, "503 ") == 0) {
                        retryAfter = line.substr(4);
                        return true;
                    }
                return false;
            },
            seconds / 2);
    };
    const DuringSpray d = loginsDuringSpray(
        server, 5 * addresses,
        [&](size_t i) { return Transfer{manyAddress(i % addresses), "sprayed-" + std::to_string(i), "wrong"}; },
        seconds, pairs, [](int n) { return "127." + std::to_string(101 + n) + ".0.1"; });

    EXPECT_TRUE(full) << "no refusal for the server's bound alone";
    EXPECT_EQ("1", retryAfter);
    expectLetInAtTheNextTurn(d, bound);
    EXPECT_EQ(4, server.stop()) << server.diagnostics();
}

// Fresh names sprayed from twenty networks of one /16 keep the server's
// bound (5 a second) full. Once each of those networks has had its check,
// and failed, a right password from a new network of that very /16 is
// checked at the next free turn, every time: the spray's networks, whose
// checks keep failing, rank behind it. The spray still has no more than
// the bound checked.
TEST(LoginThrottleEndToEnd, ARightPasswordFromANewNetworkOfTheSpraysOwnSixteenIsCheckedAtTheNextTurn)
{
    const size_t bound = 5;
    servertest::ShippedServer server(boundOf(bound));
    ASSERT_TRUE(server.started) << server.diagnostics();
    const size_t networks = 20;
    const auto sprayed = [&](size_t i) {
        return "127.1." + std::to_string(i % networks) + "." + std::to_string(i / networks % 250 + 1);
    };
    // Each network's check, one after another, waiting for its turn.
    Tally first;
    for (size_t n = 0; n < networks; ++n)
        first.add(servertest::run("curl -s --max-time 30 --interface " + sprayed(n) + " -u " +
                                  servertest::quoted("first-" + std::to_string(n) + ":wrong") + " -w '" +
                                  AnswerFormat + "' -o /dev/null " + servertest::quoted(url(server))));
    EXPECT_EQ(networks, first.checked) << first.sample;

    const int seconds = 6;
    const DuringSpray d = loginsDuringSpray(
        server, 250 * networks, [&](size_t i) { return Transfer{sprayed(i), "sprayed-" + std::to_string(i), "wrong"}; },
        seconds, [] {}, [](int n) { return "127.1." + std::to_string(200 + n % 50) + ".1"; });
    expectLetInAtTheNextTurn(d, bound);
    EXPECT_EQ(4, server.stop()) << server.diagnostics();
}

// Accepted requests of an account, by password and by its session cookie
// on CIM-XML, WS-Management and the REST protocol, and over TLS a
// connection each, write nothing to the security log at the shipped
// severity; failures with an empty user name are summed under a name of
// their own, beside their addresses.
TEST(LoginThrottleEndToEnd, AcceptedRequestsWriteNothingAndAnEmptyNameIsSummedAsANameOfItsOwn)
{
    servertest::ShippedServer server;
    ASSERT_TRUE(server.started) << server.diagnostics();
    ASSERT_FALSE(server.password.empty()) << server.diagnostics();
    wxn_test::ScratchDir scratch;
    const std::string jar = scratch.path() + "/cookies";
    const std::string wsman = scratch.path() + "/identify.xml";
    cimomtest::writeFile(wsman,
                         "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" "
                         "xmlns:wsmid=\"http://schemas.dmtf.org/wbem/wsman/identity/1/wsmanidentity.xsd\">"
                         "<s:Header/><s:Body><wsmid:Identify/></s:Body></s:Envelope>");
    const std::string origin = "http://127.0.0.1:" + std::to_string(server.httpPort);
    std::string overTls = "-k -u " + servertest::quoted("admin:" + server.password) + " " + enumerateClassNames(server);
    const std::string plain = "http://127.0.0.1:" + std::to_string(server.httpPort) + "/";
    overTls.replace(overTls.find(plain), plain.size(), "https://127.0.0.1:" + std::to_string(server.httpsPort) + "/");
    // The first login opens the session, and the first TLS connection
    // makes the certificate: their change of the log is left out.
    ASSERT_EQ(200, login(server, "127.0.0.2", jar).status);
    ASSERT_EQ("200", servertest::run("curl -s --max-time 30 -o /dev/null -w '%{http_code}' " + overTls));
    const std::string before = securityLog(server);
    const std::string requests[] = {
        // By password, again and again.
        "-u " + servertest::quoted("admin:" + server.password) + " " + enumerateClassNames(server),
        // Over TLS, a connection each.
        overTls,
        // By the session cookie alone.
        "-b " + servertest::quoted(jar) + " " + enumerateClassNames(server),
        "-b " + servertest::quoted(jar) + " -H 'Content-Type: application/soap+xml;charset=UTF-8' --data-binary @" +
            servertest::quoted(wsman) + " " + servertest::quoted(origin + "/wsman"),
        "-b " + servertest::quoted(jar) + " -H 'Accept: application/json' " +
            servertest::quoted(origin + "/qumo/tavra/root/vantor/qumo/types/QUMO_Repository/instances"),
    };
    for (const std::string& r : requests)
        for (int i = 0; i < 20; ++i)
            ASSERT_EQ("200", servertest::run("curl -s --max-time 30 --interface 127.0.0.2 -o /dev/null -w "
                                             "'%{http_code}' " + r))
                << r;
    const std::string after = securityLog(server);
    EXPECT_EQ("", after.substr(std::min(before.size(), after.size())));

    // Basic credentials of no name, from two addresses.
    for (const char* address : {"127.0.0.3", "127.0.0.3", "127.0.0.3", "127.0.0.4", "127.0.0.4"})
        EXPECT_EQ("401", servertest::run("curl -s --max-time 30 --interface " + std::string(address) +
                                         " -u ':wrong' -o /dev/null -w '%{http_code}' " + servertest::quoted(url(server))));
    std::vector<std::string> summed;
    const std::regex line("-W- QUMO: Failed logins in \\d+ s ([^\n]*)\n");
    const bool written = cimomtest::waitUntil(
        [&] {
            const std::string log = securityLog(server);
            const std::string added = log.substr(std::min(after.size(), log.size()));
            summed.clear();
            for (std::sregex_iterator it(added.begin(), added.end(), line), end; it != end; ++it)
                summed.push_back((*it)[1]);
            return summed.size() >= 3;
        },
        3 * static_cast<int>(SummaryIntervalS));
    EXPECT_TRUE(written);
    EXPECT_EQ((std::vector<std::string>{
                  "for no user name: 5 refused after checking, 0 refused unchecked, from 2 clients",
                  "from client 127.0.0.3: 3 refused after checking, 0 refused unchecked, for 1 user",
                  "from client 127.0.0.4: 2 refused after checking, 0 refused unchecked, for 1 user"}),
              summed);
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

// A spray of fresh names from many addresses, against logs of 64 KB
// each: the failures are summed, per account and per address across
// every address, with the counts the clients were told; the account made
// before the spray is still in the log, in the change line that names
// what, who and where.
TEST(LoginThrottleEndToEnd, ASpreadSprayIsSummedWithItsCountsAndLeavesTheChangesInTheLog)
{
    servertest::ShippedServer server([](const std::string& conf) { servertest::setLogSetting(conf, "MaxSize", "65536"); });
    ASSERT_TRUE(server.started) << server.diagnostics();
    ASSERT_FALSE(server.password.empty()) << server.diagnostics();
    const std::string made = servertest::run(
        "curl -s -k --interface 127.0.0.2 -u " + servertest::quoted("admin:" + server.password) +
        " -o /dev/null -w '%{http_code}' --data 'Username=witness&Password=Witness-pass-1&Role=monitor&"
        "PasswordNeverExpires=true' " +
        servertest::quoted("https://127.0.0.1:" + std::to_string(server.httpsPort) + "/management/addUser"));
    ASSERT_EQ("200", made);
    const std::string logs = server.run + "/logs/";
    const std::string before = securityLog(server);
    const size_t linesBefore = static_cast<size_t>(std::count(before.begin(), before.end(), '\n'));

    const size_t addresses = 2000;
    const int seconds = 8;
    const Clock::time_point start = Clock::now();
    const Tally sprayed = transfersAtOnce(
        server, 3 * addresses,
        [&](size_t i) { return Transfer{manyAddress(i % addresses), "sprayed-" + std::to_string(i), "wrong"}; }, 16,
        seconds);
    const long elapsed = since(start);
    ASSERT_EQ(0u, sprayed.other) << sprayed.sample;
    ASSERT_GT(sprayed.refused, 1000u);

    // Every failure is in the sums once their intervals have ended: those
    // of the accounts and those of the addresses each add up to what the
    // clients were answered.
    const std::regex summed("Failed logins in (\\d+) s (for|from) ([^:]*): (\\d+) refused after checking, (\\d+) "
                            "refused unchecked[^\n]*\n");
    Tally accounts;
    Tally clients;
    size_t lines = 0;
    std::string log;
    const bool all = cimomtest::waitUntil(
        [&] {
            log = securityLog(server);
            accounts = Tally();
            clients = Tally();
            lines = 0;
            for (std::sregex_iterator it(log.begin(), log.end(), summed), end; it != end; ++it) {
                Tally& by = (*it)[2] == "for" ? accounts : clients;
                by.checked += std::stoul((*it)[4]);
                by.refused += std::stoul((*it)[5]);
                ++lines;
            }
            return clients.checked + clients.refused >= sprayed.checked + sprayed.refused;
        },
        3 * static_cast<int>(SummaryIntervalS));
    std::cout << "spray: " << sprayed.checked << " checked and " << sprayed.refused << " refused in " << elapsed
              << " ms from " << addresses << " addresses, summed in " << lines << " lines; the security log "
              << log.size() << " bytes" << std::endl;
    EXPECT_TRUE(all) << log.substr(log.size() > 4000 ? log.size() - 4000 : 0);
    // The transfers under way when the spraying stopped were answered, but
    // their clients ended before they told it.
    const size_t cut = 16;
    for (const Tally* summedBy : {&accounts, &clients}) {
        EXPECT_GE(summedBy->checked, sprayed.checked);
        EXPECT_GE(summedBy->refused, sprayed.refused);
        EXPECT_LE(summedBy->checked + summedBy->refused, sprayed.checked + sprayed.refused + cut);
    }
    // A line each for the most failed accounts and addresses and one for
    // the rest of each, per interval: no line per failure.
    const size_t added = static_cast<size_t>(std::count(log.begin(), log.end(), '\n')) - linesBefore;
    EXPECT_LE(added, 2 * 9 * static_cast<size_t>(elapsed / (1000 * SummaryIntervalS) + 3)) << log;
    // The change outlasts the spray in a file of its own, whole.
    const std::string changes = wxn_test::readFile(logs + "securitychanges.txt");
    EXPECT_TRUE(servertest::contains(changes, "-I- SecurityChange: Account \"witness\" created with the role "
                                              "\"monitor\", by user \"admin\" from client 127.0.0.2\n"))
        << changes;
    EXPECT_EQ(4, server.stop()) << server.diagnostics();
}

}  // namespace
