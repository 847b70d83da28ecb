// The sanitizers' reports of every process a test program starts (servers,
// provider hosts, helper programs, their children): at its start the
// program points the log_path of each sanitizer of the processes it starts
// into a directory of its own, so each writes its reports to
// <directory>/report.<pid>, whether or not anyone reads its error output;
// after each case (and each suite, and at the end) the reports written
// since are read and fail the case. The program's own reports go where they
// went (its runtime read its options before). Header only; one registry per
// program, guarded by a lock. A test program started by another (a fresh
// process of a case) keeps the directory of the first, which reads what the
// processes of both wrote and alone removes it.
#pragma once

#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/types.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>

namespace qumo_test {

class ChildReports {
public:
    static ChildReports& instance()
    {
        static ChildReports* reports = new ChildReports();  // outlives every static destructor
        return *reports;
    }

    // Makes the directory and puts log_path=<directory>/report in every
    // sanitizer's options for the processes started from now on.
    void route()
    {
        std::lock_guard<std::mutex> hold(lock);
        if (!dir.empty())
            return;
        if (const char* inherited = getenv(DIRECTORY_VARIABLE)) {
            dir = inherited;
            return;
        }
        // In the run's folder when the program has one.
        const char* base = getenv("TMPDIR");
        std::string templ = std::string(base != nullptr && *base ? base : "/tmp") + "/qumo-reportsXXXXXX";
        if (mkdtemp(&templ[0]) == nullptr)
            return;
        dir = templ;
        owned = true;
        setenv(DIRECTORY_VARIABLE, dir.c_str(), 1);
        for (const char* variable : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS"}) {
            const char* given = getenv(variable);
            std::string options = given != nullptr ? given : "";
            // The last value of an option is the one that holds.
            options += (options.empty() ? "" : ":") + std::string("log_path=") + dir + "/report";
            setenv(variable, options.c_str(), 1);
        }
    }

    // The directory, empty before route().
    std::string directory()
    {
        std::lock_guard<std::mutex> hold(lock);
        return dir;
    }

    // What the processes wrote since the last call, each file from where the
    // last call left it, each piece headed by its process id.
    std::string fresh() { return take(""); }
    // The same for the one process pid.
    std::string freshOf(pid_t pid) { return take("report." + std::to_string(pid)); }

    // Removes the directory and what it holds.
    void remove()
    {
        std::lock_guard<std::mutex> hold(lock);
        if (!owned)
            return;
        if (DIR* d = opendir(dir.c_str())) {
            while (dirent* e = readdir(d)) {
                if (e->d_name[0] != '.')
                    unlink((dir + "/" + e->d_name).c_str());
            }
            closedir(d);
        }
        rmdir(dir.c_str());
    }

private:
    static constexpr const char* DIRECTORY_VARIABLE = "QUMO_TEST_CHILD_REPORTS";

    ChildReports() = default;

    // The new text of the files named only (all when only is empty).
    std::string take(const std::string& only)
    {
        std::lock_guard<std::mutex> hold(lock);
        std::string out;
        if (dir.empty())
            return out;
        DIR* d = opendir(dir.c_str());
        if (d == nullptr)
            return out;
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name.compare(0, 7, "report.") != 0 || (!only.empty() && name != only))
                continue;
            std::ifstream in(dir + "/" + name, std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            const std::string all = text.str();
            std::size_t& seen = read[name];
            if (all.size() > seen)
                out += "---- process " + name.substr(7) + ":\n" + all.substr(seen);
            seen = all.size();
        }
        closedir(d);
        return out;
    }

    std::mutex lock;
    std::string dir;
    bool owned = false;
    std::map<std::string, std::size_t> read;
};

}  // namespace qumo_test
