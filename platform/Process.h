// Starting another program that outlives this one (in place of the
// platform's "launch a new instance" call, which a relaunch uses): the new
// process runs in a session of its own, this process does not wait for it,
// and no shell reads the arguments.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Starts strExecutable (a path; PATH is not searched) with args as its
// arguments after argv[0], each passed as given (spaces, quotes and shell
// characters mean nothing). The program runs in a new session, with this
// process's environment, working folder and standard streams; other
// descriptors are not passed on, and signals this process ignores or blocks
// are back to the defaults. Returns once the program has started; no zombie
// is left behind. False, with the reason in *pError (may be null), when it
// cannot be started (missing, not executable, out of processes). Any thread.
bool StartDetached(const std::string& strExecutable, const std::vector<std::string>& args,
                   std::string* pError);

}  // namespace platform
