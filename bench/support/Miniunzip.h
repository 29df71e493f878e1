// The unpack anchor: Debian's miniunzip run on an archive into a folder,
// overwriting, its listing thrown away.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

// False when miniunzip cannot be started or fails.
inline bool Miniunzip(const std::string& archive, const std::string& folder) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::string program = "miniunzip";
    std::string overwrite = "-o";
    std::string into = "-d";
    char* argv[] = {program.data(),
                    overwrite.data(),
                    const_cast<char*>(archive.c_str()),
                    into.data(),
                    const_cast<char*>(folder.c_str()),
                    nullptr};
    pid_t pid;
    int nErr = posix_spawnp(&pid, "miniunzip", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (nErr != 0) return false;
    int nStatus = 0;
    while (waitpid(pid, &nStatus, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0;
}
