/*
 * Starts real PostgreSQL and MariaDB servers for tests, each on demand in its own folder under
 * /tmp, and hands out the Server details for connecting to them. A first call to PostgreSQL or
 * MariaDB runs the matching Start function once through Get, which caches either the running
 * server or its failure text. Starting picks the account, makes an owned folder, initialises a
 * data directory, then spawns the server on a free loopback port with up to three tries. It then
 * polls with a plain ODBC SetupConnection until the server accepts logins and creates the orvex
 * database. Child processes are killed if this process dies, and StopAll, also registered with
 * atexit, signals each server, reaps it and removes its folder.
 */
#include "TestDatabaseServers.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <glob.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace testdb {
namespace {

using Clock = std::chrono::steady_clock;

struct Account {
    // Filled by ServiceAccount and used to chown folders and to switch user in spawned children.
    uid_t uid = 0;
    gid_t gid = 0;
    std::string name;
};

// Servers refuse to run as root: under root the packages' own service users
// run them; anyone else runs them as themselves.
bool ServiceAccount(const char* serviceUser, Account& account, std::string& error) {
    const bool root = geteuid() == 0;
    // Under root the named service account is used; otherwise the current user runs the server.
    struct passwd* pw = root ? getpwnam(serviceUser) : getpwuid(geteuid());
    if (!pw) {
        error = std::string("no user account ") + (root ? serviceUser : "for the current user");
        return false;
    }
    account.uid = pw->pw_uid;
    account.gid = pw->pw_gid;
    account.name = pw->pw_name;
    return true;
}

std::string CurrentUserName() {
    struct passwd* pw = getpwuid(geteuid());
    return pw ? pw->pw_name : "";
}

std::string RandomPassword() {
    // The 56-character alphabet has no quote or backslash, so the password can be placed inside a
    // quoted SQL literal as it stands.
    static const char kChars[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    std::random_device rd;
    std::string out;
    for (int i = 0; i < 20; ++i)
        out += kChars[rd() % (sizeof(kChars) - 1)];
    return out;
}

// Binding to port 0 lets the kernel pick an unused loopback port. The socket is closed before
// returning, so the port may be taken again before the server binds it, which is why the start
// loops retry. A return of 0 means no port was found.
int FreePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t length = sizeof(addr);
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length) == 0)
        port = ntohs(addr.sin_port);
    close(fd);
    return port;
}

std::string FirstMatch(const char* pattern) {
    glob_t g{};
    std::string found;
    if (glob(pattern, 0, nullptr, &g) == 0 && g.gl_pathc > 0)
        found = g.gl_pathv[g.gl_pathc - 1]; // the highest version sorts last
    globfree(&g);
    return found;
}

// Keeps the last 3000 bytes of a log, enough for the server's final error lines in a failure
// message.
std::string Tail(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string all = ss.str();
    return all.size() > 3000 ? all.substr(all.size() - 3000) : all;
}

// Folders of test processes that were killed before they could clean up:
// each folder names its owner process, and a folder whose owner is gone goes.
void RemoveAbandonedFolders(const char* prefix) {
    const std::string pattern = std::string("/tmp/") + prefix + "-*/owner.pid";
    glob_t g{};
    if (glob(pattern.c_str(), 0, nullptr, &g) == 0) {
        for (size_t i = 0; i < g.gl_pathc; ++i) {
            std::ifstream in(g.gl_pathv[i]);
            long pid = 0;
            // The folder is removed when owner.pid is unreadable or not positive, or when kill
            // with signal 0 reports no such process. A process that exists but cannot be signalled
            // (EPERM) keeps its folder.
            if (!(in >> pid) || pid <= 0 || (kill(pid_t(pid), 0) != 0 && errno == ESRCH)) {
                std::error_code ignored;
                std::filesystem::remove_all(std::filesystem::path(g.gl_pathv[i]).parent_path(), ignored);
            }
        }
    }
    globfree(&g);
}

bool MakeOwnedFolder(const char* prefix, const Account& account, std::string& path, std::string& error) {
    // Cleanup runs first so folders left by killed runs do not pile up.
    RemoveAbandonedFolders(prefix);
    std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
    // mkdtemp replaces the XXXXXX in place, which is why a writable buffer is passed.
    if (!mkdtemp(pattern.data())) {
        error = "cannot create a folder under /tmp";
        return false;
    }
    path = pattern;
    // The pid file is written before the chown, so it keeps this process's ownership.
    std::ofstream(path + "/owner.pid") << getpid() << "\n";
    // The service account must own the folder to write its data directory, log and socket there.
    if (chown(path.c_str(), account.uid, account.gid) != 0) {
        error = "cannot hand " + path + " to " + account.name;
        return false;
    }
    return true;
}

// Starts argv as the account, output appended to logPath. The child dies
// with this process, whatever ends it.
pid_t Spawn(const Account& account, const std::vector<std::string>& argv, const std::string& logPath,
            const std::string& folder) {
    const pid_t parent = getpid();
    const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    // Under root the log is handed to the service account so the server can later reopen and
    // append to it. A failed handover closes the log and returns -1 without forking.
    if (log >= 0 && geteuid() == 0 && fchown(log, account.uid, account.gid) != 0) {
        close(log);
        return -1;
    }
    // A failed fork returns -1 through the parent branch.
    const pid_t pid = fork();
    if (pid != 0) {
        if (log >= 0)
            close(log);
        return pid;
    }
    const int devnull = open("/dev/null", O_RDONLY);
    if (devnull >= 0)
        dup2(devnull, 0);
    if (log >= 0) {
        dup2(log, 1);
        dup2(log, 2);
    }
    if (geteuid() == 0) {
        // Supplementary groups and the group are dropped before the user id, since after setuid
        // the process may no longer change them. Failure exits with 126.
        if (setgroups(0, nullptr) != 0 || setgid(account.gid) != 0 || setuid(account.uid) != 0)
            _exit(126);
    }
    // Set after the change of user, which clears it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent died before prctl took effect, no death signal will ever come, so the child
    // exits with 125 instead of running orphaned.
    if (getppid() != parent)
        _exit(125);
    if (chdir(folder.c_str()) != 0)
        _exit(124);
    // Points temporary files and, for a non-root user, the home folder into the test folder, and
    // forces the C locale for predictable messages.
    setenv("TMPDIR", folder.c_str(), 1);
    setenv("LC_ALL", "C", 1);
    if (geteuid() != 0 && getpwuid(geteuid()))
        setenv("HOME", folder.c_str(), 1);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // execv does no PATH search, so argv[0] must be a full path. Reaching the next line means the
    // exec failed.
    execv(args[0], args.data());
    _exit(127);
}

int RunToEnd(const Account& account, const std::vector<std::string>& argv, const std::string& logPath,
             const std::string& folder, int timeoutSeconds) {
    // A spawn failure yields -1.
    const pid_t pid = Spawn(account, argv, logPath, folder);
    if (pid < 0)
        return -1;
    const auto deadline = Clock::now() + std::chrono::seconds(timeoutSeconds);
    int status = 0;
    // Polls every 50 ms. Past the timeout the child is killed and reaped, and -1 is returned.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // A child ended by a signal also gives -1. Otherwise its exit code is returned, including 124
    // to 127 for failures inside Spawn.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A plain autocommit connection of the driver manager, used only to set the
// servers up: the code under test is not trusted to prepare its own tests.
class SetupConnection {
public:
    ~SetupConnection() {
        if (dbc_) {
            SQLDisconnect(dbc_);
            SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
        }
        if (env_)
            SQLFreeHandle(SQL_HANDLE_ENV, env_);
    }

    bool Connect(const std::string& connectionString, std::string& error) {
        // The environment handle is made once per object, while each Connect allocates a new
        // connection handle.
        if (!env_) {
            SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_);
            SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        }
        SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_);
        // Copied because the ODBC call takes a non-const SQLCHAR pointer.
        std::string text = connectionString;
        const SQLRETURN rc = SQLDriverConnectA(dbc_, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS, nullptr,
                                               0, nullptr, SQL_DRIVER_NOPROMPT);
        if (SQL_SUCCEEDED(rc))
            return true;
        error = Diagnostic(SQL_HANDLE_DBC, dbc_);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
        // Cleared so the destructor does not disconnect a handle that never connected.
        dbc_ = SQL_NULL_HDBC;
        return false;
    }

    bool Exec(const std::string& statement, std::string& error) {
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt);
        std::string text = statement;
        const SQLRETURN rc = SQLExecDirectA(stmt, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS);
        // SQL_NO_DATA also counts as success, since a statement that touches no rows reports it.
        const bool ok = SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA;
        if (!ok)
            error = statement + ": " + Diagnostic(SQL_HANDLE_STMT, stmt);
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        return ok;
    }

private:
    static std::string Diagnostic(SQLSMALLINT type, SQLHANDLE handle) {
        SQLCHAR state[8] = {0};
        SQLCHAR message[1024] = {0};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        // Only the first diagnostic record is read. The buffers start zeroed, so they form a valid
        // C string even when the call fails.
        SQLGetDiagRecA(type, handle, 1, state, &native, message, sizeof(message), &length);
        return std::string(reinterpret_cast<char*>(state)) + " " + reinterpret_cast<char*>(message);
    }

    SQLHENV env_ = SQL_NULL_HENV;
    SQLHDBC dbc_ = SQL_NULL_HDBC;
};

std::string ToStd(const wxString& s) {
    return std::string(s.utf8_str());
}

struct Running {
    Server server;
    pid_t pid = -1;
    // The signal StopOne sends first: SIGINT for postgres, SIGTERM for mariadbd.
    int stopSignal = SIGTERM;
    std::string folder;
    // Get fills this in when a start fails, and its text is returned on every later call without
    // trying again.
    std::string failure; // set when the start failed: later calls fail at once
};

// Both servers stay null until first requested, and StopOne resets each one to null.
Running* g_postgres = nullptr;
Running* g_mariadb = nullptr;
bool g_exitHook = false;

// The pointer is taken by reference and nulled, so StopAll can run both explicitly and from atexit
// without a double delete.
void StopOne(Running*& running) {
    if (!running)
        return;
    if (running->pid > 0) {
        kill(running->pid, running->stopSignal);
        const auto deadline = Clock::now() + std::chrono::seconds(15);
        int status = 0;
        // Waits up to 15 s for the server to exit after its stop signal, then kills and reaps it.
        while (waitpid(running->pid, &status, WNOHANG) == 0) {
            if (Clock::now() > deadline) {
                kill(running->pid, SIGKILL);
                waitpid(running->pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    // Setting ORVEX_KEEP_TEST_DIRS to any value keeps the folder for inspection.
    if (!running->folder.empty() && !std::getenv("ORVEX_KEEP_TEST_DIRS")) {
        std::error_code ignored;
        std::filesystem::remove_all(running->folder, ignored);
    }
    delete running;
    running = nullptr;
}

void HookExit() {
    if (!g_exitHook) {
        std::atexit(StopAll);
        g_exitHook = true;
    }
}

// Polls until a setup connection succeeds, the server dies or time runs out.
bool WaitUntilReady(Running& r, const std::string& connectionString, const std::string& log, std::string& error) {
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    std::string lastError;
    for (;;) {
        int status = 0;
        // Checked before each probe. A reaped child is marked with pid -1 so callers do not kill a
        // pid that may be reused.
        if (waitpid(r.pid, &status, WNOHANG) == r.pid) {
            r.pid = -1;
            error = "the server stopped while starting:\n" + Tail(log);
            return false;
        }
        // A fresh probe each round releases any failed handles; a successful probe disconnects
        // when it goes out of scope.
        SetupConnection probe;
        if (probe.Connect(connectionString, lastError))
            return true;
        if (Clock::now() > deadline) {
            error = "the server did not accept connections within 60 s (" + lastError + "):\n" + Tail(log);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

bool StartPostgreSQL(Running& r, std::string& error) {
    Account account;
    if (!ServiceAccount("postgres", account, error))
        return false;
    // The bin folder of the last-sorting installed version is used.
    const std::string bin = FirstMatch("/usr/lib/postgresql/*/bin");
    if (bin.empty()) {
        error = "PostgreSQL is not installed (no /usr/lib/postgresql/*/bin)";
        return false;
    }
    if (!MakeOwnedFolder("orvex-test-postgresql", account, r.folder, error))
        return false;
    const std::string data = r.folder + "/data";
    const std::string pwfile = r.folder + "/pwfile";
    const std::string log = r.folder + "/server.log";
    r.server.name = wxS("PostgreSQL");
    r.server.driver = wxS("PostgreSQL Unicode");
    r.server.host = wxS("127.0.0.1");
    r.server.database = wxS("orvex");
    r.server.user = wxS("orvex");
    r.server.password = wxString::FromUTF8(RandomPassword());
    {
        std::ofstream pw(pwfile);
        pw << ToStd(r.server.password) << "\n";
    }
    // Readable only by its owner, and handed to the service account so initdb, running as that
    // account, can read it.
    chmod(pwfile.c_str(), 0600);
    if (chown(pwfile.c_str(), account.uid, account.gid) != 0) {
        error = "cannot hand the password file to " + account.name;
        return false;
    }
    // initdb makes the superuser orvex, with the random password and scram-sha-256 logins. Its -N
    // flag skips syncing files to disk.
    const int initdb = RunToEnd(account,
                                {bin + "/initdb", "-D", data, "-U", "orvex", "--pwfile=" + pwfile,
                                 "--auth=scram-sha-256", "-E", "UTF8", "--locale=C", "-N"},
                                log, r.folder, 120);
    // Removed whether initdb succeeded or not, so the password does not stay on disk.
    std::remove(pwfile.c_str());
    if (initdb != 0) {
        error = "initdb failed:\n" + Tail(log);
        return false;
    }
    for (int attempt = 0; attempt < 3; ++attempt) {
        r.server.port = FreePort();
        const std::string port = std::to_string(r.server.port);
        r.stopSignal = SIGINT; // fast shutdown
        // The Unix socket goes into the test folder, and durability settings are off for speed.
        r.pid = Spawn(account,
                      {bin + "/postgres", "-D", data, "-p", port, "-c", "listen_addresses=127.0.0.1", "-c",
                       "unix_socket_directories=" + r.folder, "-c", "fsync=off", "-c", "synchronous_commit=off", "-c",
                       "full_page_writes=off", "-c", "max_connections=40"},
                      log, r.folder);
        if (r.pid < 0) {
            error = "cannot start postgres";
            return false;
        }
        Server admin = r.server;
        // The admin login uses the postgres database, because orvex does not exist until after
        // startup.
        admin.database = wxS("postgres");
        if (WaitUntilReady(r, ToStd(admin.ConnectionStringWithLogin()), log, error))
            break;
        if (r.pid > 0) {
            kill(r.pid, SIGKILL);
            waitpid(r.pid, nullptr, 0);
            r.pid = -1;
        }
        // Another process may have taken the port in between: try another.
        if (attempt == 2)
            return false;
    }
    Server admin = r.server;
    admin.database = wxS("postgres");
    SetupConnection setup;
    // The server is only handed out once this database exists.
    return setup.Connect(ToStd(admin.ConnectionStringWithLogin()), error) && setup.Exec("CREATE DATABASE orvex", error);
}

bool StartMariaDB(Running& r, std::string& error) {
    Account account;
    if (!ServiceAccount("mysql", account, error))
        return false;
    // These paths are fixed, so FirstMatch serves only as an existence check.
    const std::string server = FirstMatch("/usr/sbin/mariadbd");
    const std::string install = FirstMatch("/usr/bin/mariadb-install-db");
    if (server.empty() || install.empty()) {
        error = "MariaDB is not installed (no mariadbd or mariadb-install-db)";
        return false;
    }
    if (!MakeOwnedFolder("orvex-test-mariadb", account, r.folder, error))
        return false;
    const std::string data = r.folder + "/data";
    const std::string socketPath = r.folder + "/mysqld.sock";
    const std::string log = r.folder + "/server.log";
    // The administrator logs in through the socket as the operating-system
    // user of this process; there is no password to guess over TCP.
    const std::string me = CurrentUserName();
    std::vector<std::string> installArgs = {install, "--no-defaults", "--datadir=" + data,
                                            "--auth-root-authentication-method=socket", "--skip-test-db"};
    // Without this option, only an operating-system root could log in as root through the socket.
    if (me != "root")
        installArgs.push_back("--auth-root-socket-user=" + me);
    if (RunToEnd(account, installArgs, log, r.folder, 180) != 0) {
        error = "mariadb-install-db failed:\n" + Tail(log);
        return false;
    }
    r.server.name = wxS("MariaDB");
    r.server.driver = wxS("MariaDB Unicode");
    r.server.host = wxS("127.0.0.1");
    r.server.database = wxS("orvex");
    r.server.user = wxS("orvex");
    r.server.password = wxString::FromUTF8(RandomPassword());
    // The admin string names no password: the socket login is tied to the operating-system user
    // that runs this process.
    const std::string adminString = "Driver={MariaDB Unicode};Socket=" + socketPath + ";Uid=" + me + ";";
    for (int attempt = 0; attempt < 3; ++attempt) {
        r.server.port = FreePort();
        r.stopSignal = SIGTERM;
        r.pid = Spawn(account,
                      {server, "--no-defaults", "--datadir=" + data, "--socket=" + socketPath,
                       "--port=" + std::to_string(r.server.port), "--bind-address=127.0.0.1",
                       "--pid-file=" + r.folder + "/mysqld.pid", "--log-error=" + log, "--tmpdir=" + r.folder,
                       "--skip-name-resolve", "--innodb-buffer-pool-size=32M", "--innodb-flush-log-at-trx-commit=0",
                       "--innodb-doublewrite=0", "--character-set-server=utf8mb4", "--collation-server=utf8mb4_bin"},
                      log, r.folder);
        if (r.pid < 0) {
            error = "cannot start mariadbd";
            return false;
        }
        // Readiness is checked over the socket, since the TCP account does not exist yet.
        if (WaitUntilReady(r, adminString, log, error))
            break;
        if (r.pid > 0) {
            kill(r.pid, SIGKILL);
            waitpid(r.pid, nullptr, 0);
            r.pid = -1;
        }
        if (attempt == 2)
            return false;
    }
    SetupConnection setup;
    const std::string password = ToStd(r.server.password);
    return setup.Connect(adminString, error) && setup.Exec("CREATE DATABASE orvex", error) &&
           setup.Exec("CREATE USER 'orvex'@'127.0.0.1' IDENTIFIED BY '" + password + "'", error) &&
           setup.Exec("GRANT ALL PRIVILEGES ON *.* TO 'orvex'@'127.0.0.1' WITH GRANT OPTION", error);
}

const Server* Get(Running*& slot, bool (*start)(Running&, std::string&), wxString* error) {
    if (!slot) {
        // The exit hook is registered before the first server is started, so it is in place for
        // every server that starts.
        HookExit();
        slot = new Running;
        std::string failure;
        if (!start(*slot, failure))
            slot->failure = failure.empty() ? "unknown failure" : failure;
    }
    if (!slot->failure.empty()) {
        if (error)
            *error = wxString::FromUTF8(slot->failure);
        return nullptr;
    }
    // The pointer stays valid until StopAll deletes the slot.
    return &slot->server;
}

} // namespace

wxString Server::ConnectionString() const {
    return wxString::Format(wxS("Driver={%s};Server=%s;Port=%d;Database=%s;"), driver, host, port, database);
}

wxString Server::ConnectionStringWithLogin() const {
    return ConnectionString() + wxS("Uid=") + user + wxS(";Pwd=") + password + wxS(";");
}

const Server* PostgreSQL(wxString* error) {
    return Get(g_postgres, StartPostgreSQL, error);
}

const Server* MariaDB(wxString* error) {
    return Get(g_mariadb, StartMariaDB, error);
}

bool ResetDatabase(const Server& server, wxString* error) {
    SetupConnection setup;
    std::string failure;
    bool ok;
    // PostgreSQL is reset by dropping and recreating the public schema, which leaves the database
    // and login in place. Any other server name takes the other branch, which drops and recreates
    // the whole database.
    if (server.name == wxS("PostgreSQL")) {
        ok = setup.Connect(ToStd(server.ConnectionStringWithLogin()), failure) &&
             setup.Exec("DROP SCHEMA public CASCADE", failure) && setup.Exec("CREATE SCHEMA public", failure);
    } else {
        ok = setup.Connect(ToStd(server.ConnectionStringWithLogin()), failure) &&
             setup.Exec("DROP DATABASE IF EXISTS " + ToStd(server.database), failure) &&
             setup.Exec("CREATE DATABASE " + ToStd(server.database), failure);
    }
    // Failure text is only reported when the caller passes an error pointer.
    if (!ok && error)
        *error = wxString::FromUTF8(failure);
    return ok;
}

void StopAll() {
    // Each server is stopped and its folder removed, and its slot is nulled so a later request
    // starts it afresh.
    StopOne(g_postgres);
    StopOne(g_mariadb);
}

} // namespace testdb
