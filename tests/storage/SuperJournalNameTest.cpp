// A killed commit across attached databases leaves a hot journal that ends
// with the name of its super-journal, and anyone can write another name
// there. Recovered for the open or settled for the save, the file comes out
// as SQLite recovers a copy of the same files; the file at the name is only
// looked at, never opened, read, changed or removed, and nothing waits on it.
#include "storage/DatabaseFileSet.h"

#include "SuperJournal.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include <gtest/gtest.h>
#include <wx/filename.h>

#include <string>

namespace {

using superjournal::Named;

std::string Narrow(const wxString& path) {
    return std::string(path.fn_str());
}

const char* const kRows = "SELECT id, v FROM t ORDER BY id";

enum class Step { OpenCopy, SaveSettle };

TEST(DatabaseFileSetSuperJournal, TheFileAJournalNamesIsOnlyLookedAtAndTheRecoveryIsSQLites) {
    int index = 0;
    for (const Step step : {Step::OpenCopy, Step::SaveSettle}) {
        for (const superjournal::NamedCase& c : superjournal::NamedCases()) {
            SCOPED_TRACE(std::string(step == Step::OpenCopy ? "the open's copy, " : "the save's settling, ") + c.what);
            const std::string folder = Narrow(testenv::TempDir()) + "/case" + std::to_string(++index);
            ASSERT_TRUE(wxFileName::Mkdir(wxString(folder.c_str(), *wxConvFileName), 0700, wxPATH_MKDIR_FULL));
            const std::string model = folder + "/model.db";
            testfiles::Sql(model, {"CREATE TABLE t(id INTEGER PRIMARY KEY, v TEXT)",
                                   "INSERT INTO t(v) VALUES ('committed 1'), ('committed 2'), ('committed 3')"});
            const std::string committed = superjournal::Rows(model, kRows);
            const superjournal::Staged staged =
                superjournal::KillCommitNaming(c.named, model, "UPDATE m.t SET v = replace(v, 'committed', 'changed')");
            ASSERT_FALSE(staged.superJournal.empty());
            const std::string& named = staged.named;
            const std::string& super = staged.superJournal;
            const std::string before = superjournal::StateOf(named);

            const wxString copy = wxString(folder.c_str(), *wxConvFileName) + wxS("/copy.db");
            testfiles::WriteBytes(copy, std::string());
            std::string expected;
            {
                const auto bound = superjournal::BindRootFor(c.named);
                ASSERT_TRUE(!bound || bound->Bound());
                const std::string reference = superjournal::RecoveredCopy(model, c.named, super, folder + "/sqlite");
                ASSERT_FALSE(reference.empty());
                expected = superjournal::Rows(reference, kRows);
            }

            superjournal::Watch watch(named);
            ASSERT_TRUE(watch.Watching());
            FileSetError error;
            bool done = false;
            {
                const auto bound = superjournal::BindRootFor(c.named);
                if (step == Step::OpenCopy) {
                    bool recovered = false;
                    done = DatabaseFileSet(model).CopyCommittedTo(copy, CopyProgress(), recovered, error);
                    EXPECT_TRUE(recovered);
                } else {
                    done = DatabaseFileSet(model).SettleInPlace(error, CopyProgress(), [] { return true; });
                }
            }
            EXPECT_TRUE(done) << static_cast<int>(error.failure) << " " << error.path << " " << error.detail;
            EXPECT_EQ("", watch.Seen());
            const std::string found = superjournal::Rows(step == Step::OpenCopy ? Narrow(copy) : model, kRows);
            EXPECT_EQ(expected, found);
            // The case is what it claims.
            EXPECT_EQ(c.played, expected == committed) << expected;
            EXPECT_EQ(before, superjournal::StateOf(named));
        }
    }
}

} // namespace
