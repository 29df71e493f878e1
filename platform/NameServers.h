// The name servers the system resolver is configured with, read from its
// configuration file ("nameserver" lines of /etc/resolv.conf by default; the
// path is a setting, so that tests give their own). Both IPv4 and IPv6
// servers are listed, in file order, as the file writes them (an IPv6
// server's zone, "%eth0", removed). Only the standard library is used.
#pragma once

#include <string>
#include <vector>

namespace platform {

// The servers; false (the list empty) when the file cannot be read.
bool ReadNameServers(std::vector<std::string>* pServers);
// The file to read ("" restores the system's); returns the one set before.
// Meant for start-up and tests.
std::string SetResolverConfPath(const std::string& path);

}  // namespace platform
