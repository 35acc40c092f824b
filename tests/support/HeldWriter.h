// Another program in the middle of a commit: a child runs the statements
// given (a transaction that spills into the file under its write lock, with
// a small cache, or one held in its cache) and holds them there until told
// to commit or roll back, or until it is let go.
#pragma once

#include <gtest/gtest.h>
#include <wx/string.h>
#include <wx/wxsqlite3.h>

// After wxSQLite3's header, whose enumerators share names with its macros.
#include <sqlite3.h>

#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace testfiles {

class HeldWriter {
public:
    HeldWriter(const wxString& path, const char* sql) {
        int down[2] = {-1, -1};
        int up[2] = {-1, -1};
        if (pipe(down) != 0 || pipe(up) != 0)
            return;
        const std::string file(path.utf8_str());
        pid_ = fork();
        if (pid_ == 0) {
            close(down[1]);
            close(up[0]);
            sqlite3* db = nullptr;
            char ok = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                      sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
            if (write(up[1], &ok, 1) != 1)
                _exit(1);
            char byte = 0;
            if (read(down[0], &byte, 1) < 0)
                _exit(1);
            if (byte == kCommit)
                ok = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
            else
                sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(db);
            _exit(write(up[1], &ok, 1) == 1 ? 0 : 1);
        }
        close(down[0]);
        close(up[1]);
        toChild_ = down[1];
        fromChild_ = up[0];
        char ok = 0;
        holding_ = pid_ > 0 && read(fromChild_, &ok, 1) == 1 && ok == 1;
    }
    ~HeldWriter() {
        RollBack();
        if (pid_ > 0)
            waitpid(pid_, nullptr, 0);
        if (fromChild_ >= 0)
            close(fromChild_);
    }
    HeldWriter(const HeldWriter&) = delete;
    HeldWriter& operator=(const HeldWriter&) = delete;

    bool Holding() const { return holding_; }
    /// Returns once the child has rolled back.
    void RollBack() { Finish(kRollBack); }
    /// Returns once the child has committed; whether its COMMIT succeeded.
    bool Commit() { return Finish(kCommit); }

private:
    static constexpr char kRollBack = 1;
    static constexpr char kCommit = 2;

    bool Finish(char how) {
        if (toChild_ < 0)
            return false;
        EXPECT_EQ(1, write(toChild_, &how, 1));
        close(toChild_);
        toChild_ = -1;
        char done = 0;
        EXPECT_EQ(1, read(fromChild_, &done, 1));
        holding_ = false;
        return done == 1;
    }

    pid_t pid_ = -1;
    int toChild_ = -1;
    int fromChild_ = -1;
    bool holding_ = false;
};

} // namespace testfiles
