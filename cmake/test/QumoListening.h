// Whether a process listens on a TCP port, read from /proc: the sockets
// of the port in the listening state (of either family) that are among
// the process's descriptors. Another process may listen on the port once
// it is free, so the port alone says nothing of whose socket it is.
#pragma once

#include <dirent.h>
#include <stdlib.h>
#include <sys/types.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace qumo_test {

inline bool listensOn(pid_t pid, int port)
{
    std::set<std::string> listening;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(table);
        std::string line;
        std::getline(in, line);
        while (std::getline(in, line)) {
            std::istringstream row(line);
            std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
            row >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
            const std::string::size_type colon = local.rfind(':');
            if (state == "0A" && colon != std::string::npos &&
                strtol(local.c_str() + colon + 1, nullptr, 16) == port)
                listening.insert("socket:[" + inode + "]");
        }
    }
    if (listening.empty())
        return false;
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    DIR* dir = ::opendir(fds.c_str());
    if (dir == nullptr)
        return false;
    bool found = false;
    while (const dirent* e = ::readdir(dir)) {
        char target[128];
        const std::string path = fds + "/" + e->d_name;
        const ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
        found = found || (n > 0 && listening.count(std::string(target, static_cast<size_t>(n))) != 0);
    }
    ::closedir(dir);
    return found;
}

}  // namespace qumo_test
