// A crash at a chosen write, as SQLite's own crash tests make one: every
// database the process opens afterwards goes through a layer that kills the
// process when it is about to write the chosen time to a database file.
#pragma once

#include <string>

namespace crashvfs {

/// From now on the process is killed with SIGKILL just before its nth write
/// (from 1) to a main database file whose path contains pathPart (any, when
/// empty): what a crash leaves at that moment, whatever the journal holds.
/// Writes to journals and logs are not counted. Arming again restarts the
/// count.
void KillAtWrite(int n, const std::string& pathPart = std::string());

/// How many counted writes were made since the layer was armed.
int WritesSoFar();

/// Runs the SQL on the database file in a child process that is killed
/// just before its nth write to the file (n = 0: once the SQL is done).
/// Answers whether the child died of that kill.
bool KillChildWriting(const std::string& path, const std::string& sql, int n);

} // namespace crashvfs
