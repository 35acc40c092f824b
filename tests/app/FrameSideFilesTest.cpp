// What lies beside a model file, met through the window: a killed writer's
// journal with a gigabyte of holes after its records opens and saves as
// quickly as SQLite plays it, writing no big file, whether it lay there at
// the open or appeared while the model was open; a journal that is a FIFO
// or a link to a device is named, and the window never hangs on it.
#include "OrvexAppRun.h"

#include "app/MainFrame.h"
#include "model/Model.h"

#include "CrashVfs.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "WxPrinters.h"

#include <gtest/gtest.h>
#include <wx/filename.h>

#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A hole this big copied densely takes seconds and a gigabyte of disk.
constexpr off_t kHole = 1ll << 30;
// The sample and its real journal are far smaller.
constexpr long long kFewMegabytes = 16ll << 20;

const char* const kKilledDelete = "PRAGMA cache_size=5; BEGIN; DELETE FROM RulerValues; DELETE FROM Alternative; "
                                  "COMMIT;";

wxString ModelPath() {
    return testenv::TempDir() + wxS("/Riverside.orvex");
}

wxString JournalPath() {
    return ModelPath() + wxS("-journal");
}

// Bytes this process handed to the kernel to write, as /proc counts them.
long long BytesWritten() {
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value)
        if (key == "wchar:")
            return value;
    ADD_FAILURE() << "no write count in /proc/self/io";
    return 0;
}

// The disk the files in the model's folder take, holes not counted.
long long BytesOnDisk(const wxString& folder) {
    long long total = 0;
    for (const wxString& name : {ModelPath(), JournalPath(), ModelPath() + wxS("-wal")}) {
        struct stat st {};
        if (wxFileName(name).GetPath() == folder && lstat(name.fn_str(), &st) == 0)
            total += static_cast<long long>(st.st_blocks) * 512;
    }
    return total;
}

// A writer killed in the middle of its delete leaves its journal, which then
// gets a gigabyte of holes after its records.
bool LeaveSparseHotJournal() {
    return crashvfs::KillChildWriting(std::string(ModelPath().utf8_str()), kKilledDelete, 3) &&
           wxFileExists(JournalPath()) && truncate(JournalPath().fn_str(), kHole) == 0;
}

long long g_alternatives = 0;
long long g_writtenBeforeTheStart = 0;

long long Alternatives(const wxString& path) {
    return std::stoll(testfiles::Rows(path, "SELECT COUNT(*) FROM Alternative"));
}

TEST(FrameSideFiles, AModelBesideASparseJournalOpensAndSavesWritingOnlyWhatSQLitePlays) {
    MainFrame* frame = apprun::Frame();
    ASSERT_NE(nullptr, frame);
    Model* model = apprun::OpenModel();
    ASSERT_NE(nullptr, model);
    ASSERT_EQ(ModelPath(), frame->GetModelFile().GetUserPath());
    EXPECT_LT(BytesWritten() - g_writtenBeforeTheStart, kFewMegabytes) << "written by the start and the open";
    // The state before the killed delete.
    EXPECT_EQ(static_cast<size_t>(g_alternatives), model->GetAlternativeCount());

    ASSERT_TRUE(apprun::NewAlternativeWithKeys(wxS("Boathouse")));
    const long long written = BytesWritten();
    ASSERT_TRUE(apprun::SaveWithKeys(ModelPath()));
    ASSERT_TRUE(guitest::PumpUntil([&] { return !model->IsModified(); }, "the model saved"));
    EXPECT_LT(BytesWritten() - written, kFewMegabytes) << "written by the save";
    EXPECT_LT(BytesOnDisk(testenv::TempDir()), kFewMegabytes);
    EXPECT_EQ(g_alternatives + 1, Alternatives(ModelPath()));
    EXPECT_EQ("ok", testfiles::Rows(ModelPath(), "PRAGMA integrity_check"));
    EXPECT_EQ("", testfiles::SideFilesBeside(ModelPath()));
}

// Another program's writer killed while the model is open: it wrote the
// file, so the save asks first; then it judges the journal as SQLite would
// play it, and saves.
TEST(FrameSideFiles, ASparseJournalAppearingWhileTheModelIsOpenIsPlayedAsSQLitePlaysIt) {
    Model* model = apprun::OpenModel();
    ASSERT_NE(nullptr, model);
    const size_t before = model->GetAlternativeCount();
    ASSERT_TRUE(LeaveSparseHotJournal());
    ASSERT_TRUE(apprun::NewAlternativeWithKeys(wxS("Ferry House")));

    const long long written = BytesWritten();
    const size_t boxes = apprun::Boxes().Messages().size();
    apprun::Boxes().Then(wxID_YES);
    ASSERT_TRUE(apprun::SaveWithKeys(ModelPath()));
    ASSERT_EQ(boxes + 1, apprun::Boxes().Messages().size());
    EXPECT_TRUE(apprun::Boxes().Messages().back().StartsWith(wxS("The model file '") + ModelPath() +
                                                             wxS("' was changed by another program")))
        << apprun::Boxes().Messages().back();
    ASSERT_TRUE(guitest::PumpUntil([&] { return !model->IsModified(); }, "the model saved"));
    EXPECT_LT(BytesWritten() - written, kFewMegabytes) << "written by the save";
    EXPECT_LT(BytesOnDisk(testenv::TempDir()), kFewMegabytes);
    EXPECT_EQ(static_cast<long long>(before) + 1, Alternatives(ModelPath()));
    EXPECT_EQ("ok", testfiles::Rows(ModelPath(), "PRAGMA integrity_check"));
    EXPECT_EQ("", testfiles::SideFilesBeside(ModelPath()));
}

// Nothing SQLite could play lies there, and an open would wait on the FIFO
// or read the device for ever: Ctrl+O names it, and the open model stays.
TEST(FrameSideFiles, AJournalThatIsNoFileIsNamedAndTheOpenModelStays) {
    MainFrame* frame = apprun::Frame();
    Model* model = apprun::OpenModel();
    ASSERT_NE(nullptr, model);
    const wxString fifo = testenv::TempDir() + wxS("/pipe");
    ASSERT_EQ(0, mkfifo(fifo.fn_str(), 0600));
    struct JournalCase {
        const char* what;
        wxString linkTo; // empty: the journal itself is a FIFO
    };
    const JournalCase cases[] = {
        {"a FIFO", wxString()},
        {"a link to a FIFO", fifo},
        {"a link to /dev/zero", wxS("/dev/zero")},
    };
    int index = 0;
    for (const JournalCase& c : cases) {
        SCOPED_TRACE(c.what);
        const wxString other = testenv::TempDir() + wxString::Format(wxS("/Other%d.orvex"), ++index);
        ASSERT_TRUE(apprun::CopySample(other));
        const wxString journal = other + wxS("-journal");
        if (c.linkTo.empty())
            ASSERT_EQ(0, mkfifo(journal.fn_str(), 0600));
        else
            ASSERT_EQ(0, symlink(c.linkTo.fn_str(), journal.fn_str()));

        const size_t seen = apprun::Boxes().Messages().size();
        apprun::Boxes().Then(wxID_OK);
        {
            const auto chooser = apprun::ChooseToOpen(other);
            apprun::PressCtrl('o');
            ASSERT_TRUE(
                guitest::PumpUntil([&] { return apprun::Boxes().Messages().size() > seen; }, "the open's answer"));
        }
        const wxString said = apprun::Boxes().Messages().back();
        EXPECT_EQ(wxString::Format(wxS("The model file '%s' cannot be opened: '%s' lies beside it where its journal is "
                                       "kept, and it is not a file.  Rename or remove it, then open the model again."),
                                   other, journal),
                  said);
        EXPECT_EQ(model, apprun::OpenModel());
        EXPECT_EQ(ModelPath(), frame->GetModelFile().GetUserPath());
    }
}

} // namespace

apprun::Options apprun::ScenarioOptions() {
    Options options;
    options.args = {std::string(ModelPath().utf8_str())};
    options.beforeInit = [] {
        if (!apprun::CopySample(ModelPath()))
            return false;
        g_alternatives = Alternatives(ModelPath());
        if (!LeaveSparseHotJournal())
            return false;
        g_writtenBeforeTheStart = BytesWritten();
        return true;
    };
    return options;
}
