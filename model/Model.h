// The open model document: its items, their persistence and their guards.
#pragma once

#include "model/Criterion.h"
#include "model/DecisionMaker.h"
#include "model/Measurement.h"
#include "model/ModelChangeLog.h"
#include "model/ModelError.h"
#include "model/ModelItem.h"
#include "model/ModelObserver.h"
#include "model/ModelStore.h"
#include "model/PermissionChecker.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class CriterionInfoQuery;
class DBLoginListenerRegistry;
class DMWeightCalculator;
class Model;
class ModelFile;

/// What FollowWorkingCopy found.
enum class WorkingCopyFollow : int {
    InPlace = 0, ///< the copy's name leads to the file the model is open on
    PutBack = 1, ///< it did not, and the model now works on a new copy, every change kept
    Lost = 2,    ///< it did not, and no new copy could be made: the model stays on the old file
    NotNow = 3,  ///< a unit of work is open: nothing was looked at
};

/// At a change or a save: whether the working copy's name still leads to the
/// file the model is open on (ModelFile::IsWorkingCopyInPlace). When another
/// program removed it or put another file at its name, the model is written
/// from the connection still open on its file, through SQLite's backup, into
/// a new private copy (ModelFile::PutBackWorkingCopy) and the connection
/// moves there. Nothing at the old name is touched.
WorkingCopyFollow FollowWorkingCopy(ModelFile& file, Model& model);

/// The open model: ordinary and reference alternatives, the criteria tree
/// (loaded one criterion at a time) with its ratings and weightings, the
/// decision makers and the reference ratings. Every change tests the user's
/// permission, is written to the model file through the store, and only
/// then changes the items in memory. Each operation leaves a numbered last
/// error; the Model itself never shows anything.
class Model : public DecisionMakerListOwner {
public:
    Model();
    /// Keeps the code as the last error.
    void SetLastError(ModelError code) override;
    /// Deletes what scratch held, then takes every loaded measurement of the
    /// decision maker (its reference ratings too) out of the model into
    /// scratch, leaving the store alone: the store deletes their rows with
    /// the decision maker.
    void DropDecisionMakerMeasurements(int decisionMakerId, OwnedMeasurements* scratch) override;
    /// Announces each loaded ruler of the decision maker as changed.
    void DecisionMakerChanged(DecisionMaker* decisionMaker) override;
    /// Announces the decision maker's removal and takes it off the
    /// weightings that placed it.
    void DecisionMakerRemoved(DecisionMaker* decisionMaker) override;
    /// Closes, then releases everything.
    ~Model() override;

    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;

    // ---- lifecycle ----

    /// Opens the model database at path (the working copy) and loads the
    /// alternatives, the root criterion, the decision makers and the
    /// reference ratings; ModelErrorNone or the error, also kept as the last
    /// error. progress, when given, is called now and then while the file
    /// is read (from inside long reads too); it must not use the model.
    ModelError Open(const wxString& path, const std::function<void()>& progress = std::function<void()>());
    /// Releases every item and closes the store and the change log; the
    /// Model is empty afterwards.
    void Close();
    /// What the last successful Open found in the file but cannot show, one
    /// line each: criteria that the tree does not reach, rulers with values
    /// that cannot be read (left off the ruler). Empty for a sound file; the
    /// window shows these after opening.
    const wxArrayString& GetOpenWarnings() const { return openWarnings_; }
    /// The criteria of the file that the tree does not reach (a loop, a
    /// second root, a parent that does not exist), sorted and quoted,
    /// comma-separated; empty for a sound tree. Asks the file each time, so
    /// that a solve answers for what is there now.
    wxString ListUnreachableCriteria();
    /// Drops everything loaded and opens the model file again, keeping the
    /// path shown and an open change log (the flags are as after Open):
    /// after a failed import whose writes were rolled back, memory matches
    /// the file again. Every item pointer held outside the model, and the
    /// store's connection, are stale afterwards.
    bool Reload();
    /// Opens the change log under the current user's and the model's name.
    void OpenChangeLog();
    /// Runs at the start of every change, before its permission is tested
    /// and anything is written (nothing by default), while no unit of work
    /// is open: the window makes sure there that the model's file is still
    /// the one its working copy's name leads to.
    void SetBeforeChange(std::function<void()> check) { beforeChange_ = std::move(check); }
    /// Moves the model's connection to path, a complete copy of the file it
    /// is open on (ModelStore::MoveTo): every item stays as loaded, and the
    /// path shown stays.
    bool MoveToFile(const wxString& path);
    /// Takes out of a copy of the working file, written for the user, what
    /// the open made up and nobody has used since: the stand-in root of a
    /// file whose root was lost (ModelStore::LeaveOutMadeUpRoot). False when
    /// the copy cannot be changed.
    bool CleanSavedCopy(const wxString& copyPath);

    // ---- observers ----

    /// Ignores null and observers already registered; the observer must
    /// unregister before it dies.
    void AddObserver(ModelObserver* observer);
    void RemoveObserver(ModelObserver* observer);

    // ---- accessors ----

    wxString GetPath() const { return path_; }
    void SetPath(const wxString& path) { path_ = path; }
    /// The file name of the path without folder and extension.
    wxString GetName() const;
    AlternativeArray* GetAlternatives() const { return alternatives_.get(); }
    AlternativeArray* GetReferenceAlternatives() const { return referenceAlternatives_.get(); }
    Alternative* GetAlternative(size_t index) const { return alternatives_->Item(index); }
    size_t GetAlternativeCount() const { return alternatives_->GetCount(); }
    MeasurementArray* GetReferenceRatings() const { return referenceRatings_.get(); }
    Criterion* GetRootCriterion() const { return rootCriterion_.get(); }
    DecisionMakerList& GetDecisionMakers() { return decisionMakers_; }
    PermissionChecker& GetPermissionChecker() { return permissions_; }
    ModelChangeLog& GetChangeLog() { return changeLog_; }
    DecisionMaker& GetCurrentUser() { return store_.GetCurrentUser(); }
    DBLoginListenerRegistry& GetLoginListeners() { return store_; }
    /// The store's criteria query, made on first use.
    CriterionInfoQuery* GetCriterionInfoQuery() { return store_.GetCriterionInfoQuery(); }
    void ReleaseCriterionInfoQuery() { store_.ReleaseCriterionInfoQuery(); }
    WeightingMode GetWeightParadigm() { return store_.GetWeightParadigm(); }
    bool IsModified() const { return modified_; }
    void SetModified(bool modified) { modified_ = modified; }
    bool IsWeightsStale() const { return weightsStale_; }
    void SetWeightsStale(bool stale) { weightsStale_ = stale; }
    bool IsLockedExclusive() const { return lockedExclusive_; }
    /// Whether the measurement belongs to the current user.
    bool IsOwnMeasurement(const Measurement* measurement);
    ModelError GetLastError() const { return lastError_; }
    /// The store, for the few callers that work on the database itself.
    ModelStore& GetStore() { return store_; }

    // ---- errors ----

    /// The message of the last error; empty for 0, 19 and unknown codes. A
    /// change the file system refused (RefusedFolder), or one SQLite met as
    /// a damaged working copy, is said as kept open on that copy, or, with
    /// workingCopyLost, as a copy that can no longer be read and is kept for
    /// the next start.
    wxString GetErrorText(bool workingCopyLost = false) const;
    /// A load or an item operation failed in the model file (codes 1-17).
    /// Not when someone else had written into the file: reading it again
    /// would only bring in what they wrote.
    bool HasAccessError() const;
    /// Whether the model's file is still as the model's own last change (or
    /// its open) left it: nobody else wrote into it since. Once it is not,
    /// every change is refused with ModelErrorCopyRewritten, and so is every
    /// commit SQLite would make there and every Reload.
    bool IsFileAsLeft();
    /// Whether that was ever found not to hold on the file open now.
    bool WasFileRewritten() const;
    /// The folder of the model's file when the file system refused a write,
    /// a sync or a read there (full, quota, read-only, an I/O error) since
    /// the file opened or the last ForgetRefusal; empty otherwise.
    wxString RefusedFolder() const;
    /// Whether the file system refused such a call, whether or not the file
    /// is still open.
    bool RefusedByFileSystem() const;
    /// The system's error number behind that refusal (ENOSPC for a full
    /// disk), 0 when SQLite kept none; RefusedReason says what failed.
    int RefusedErrno() const;
    wxString RefusedReason() const;
    /// Whether the model is worked on in a working copy, which may hold
    /// every unsaved change: after any failure, a refusal of the file system
    /// or a file SQLite calls damaged (as it reports a read the disk failed)
    /// included, the copy is read again rather than the model opened again
    /// from its file.
    bool ReadsCopyAgain() const;
    /// Once a refusal is told, a later failure is judged on its own.
    void ForgetRefusal();
    /// Whether the model's file can still be read, after a change the file
    /// system refused: SQLite takes back what that change left on this
    /// first read. The cause of the refusal stays the one kept. tick, when
    /// given, is called from inside the reads (a file called damaged is
    /// read whole).
    bool FileStillReads(const std::function<void()>& tick = {});
    /// "Unable to " + action text + kind text.
    static wxString GetOperationText(StoreAction action, ModelItemKind kind);

    // ---- loading ----

    /// Loads the child criteria and measurements of a criterion not loaded
    /// yet; last error 1 when it could not be loaded.
    void LoadCriterion(Criterion* criterion);
    /// The criterion's measurements as a new array owned by the caller:
    /// weightings of a branch or ratings of a leaf, then its decision-maker
    /// weightings; everyone's for a model owner, else the user's own.
    bool LoadMeasurementsOfCriterion(Criterion* criterion, std::unique_ptr<OwnedMeasurements>& out);
    /// Loads a measurement's values once; tick, when given, is called every
    /// few thousand values.
    void LoadPositions(Measurement* measurement, const std::function<void()>& tick = {});
    /// The ratings of the store's LoadRatings without their values, and
    /// their criteria; both outputs receive new objects owned by the caller.
    bool LoadRatingRulers(OwnedMeasurements* measurementsOut, OwnedCriteria* criteriaOut,
                          const wxString& decisionMakerIds, const wxString& criterionIds);
    /// Every finite value of the listed rulers (ascending ids) into the sink.
    bool ReadRatingValues(const std::vector<int>& rulerIds, RatingValueSink& sink);
    /// Merges a fresh load into a loaded criterion: new measurements are
    /// added, vanished ones removed and deleted, others take their stored
    /// names; each change is announced.
    bool RefreshMeasurements(Criterion* criterion);
    /// Adds every measurement of the loaded tree made by the decision maker
    /// to out; reference ratings are not visited.
    bool CollectMeasurementsOfDecisionMaker(int decisionMakerId, MeasurementRefs* out);
    /// The stored local and global weight of the pair; 1.0 and 1.0 without one.
    bool GetCriterionWeights(Criterion* criterion, DecisionMaker* decisionMaker, double* local, double* global);
    bool LoadDMWeights(DMWeightCalculator* calculator);
    /// Every stored row of criterion weights at once, for a walk of the
    /// whole tree; the last error is left as it is.
    bool LoadCriterionWeights(std::vector<CriterionWeightRow>& out) { return store_.LoadCriterionWeights(out); }

    // ---- generation, lock, password ----

    /// Adds the current user's missing rating rulers (values 0 with
    /// withValues) after the permission test.
    bool GenerateRatings(bool withValues);
    /// Adds the current user's missing criteria weightings (values 1 with
    /// withValues) after the permission test.
    bool GenerateWeightings(bool withValues);
    /// Asks for the model lock (exclusive for a model owner who asks) and
    /// sets the user's role; answers the lock's code.
    ModelError SetLockMode(bool exclusive);
    /// Whether password is the current user's; last error 21 when it is not.
    bool CheckPassword(const wxString& password);

    // ---- item operations ----

    /// A new alternative named name, or A1, A2, ... (RefA1, ... for a
    /// reference alternative); null on failure.
    Alternative* CreateAlternative(const wxString& name, const wxString& comments, bool reference);
    /// A new child of parent named name, or C1, C2, ...; null on failure.
    Criterion* CreateCriterion(Criterion* parent, const wxString& name, const wxString& comments);
    /// A new rating or weighting on the criterion (none for a reference
    /// rating) made by decisionMaker, or by the current user when null.
    Measurement* CreateMeasurement(Criterion* criterion, const wxString& name, const wxString& comments,
                                   MeasurementKind measurementKind, bool reference, DecisionMaker* decisionMaker);
    /// An empty name keeps the old one. A changed reference flag moves the
    /// alternative to the other array. On failure the item is restored.
    bool EditAlternative(Alternative* alternative, const wxString& name, const wxString& comments, bool reference);
    bool EditCriterion(Criterion* criterion, const wxString& name, const wxString& comments, bool preferredHigher);
    bool EditMeasurement(Measurement* measurement, const wxString& name, const wxString& comments);
    /// Deletes the alternative from the store and takes it out of its array
    /// and off every ruler; the caller gets it (null on failure).
    std::unique_ptr<Alternative> DeleteAlternative(Alternative* alternative);
    /// Deletes the criterion with its subtree and rulers from the store, in
    /// one transaction, and takes it off its parent and the parent's
    /// weightings; the caller gets it with its subtree (null on failure,
    /// when nothing changed). When the parent (not the root) loses its only
    /// child, its rulers go too. The root is never deleted. tick, when given,
    /// is called now and then on the way (from inside long statements too);
    /// it must not use the model.
    std::unique_ptr<Criterion> DeleteCriterion(Criterion* criterion, const std::function<void()>& tick = {});
    /// Deletes the measurement with its values from the store and takes it
    /// off its criterion (or the reference ratings); the caller gets it
    /// (null on failure).
    std::unique_ptr<Measurement> DeleteMeasurement(Measurement* measurement);
    /// Replaces the stored values of a ruler by its positions, all or
    /// nothing: on failure the old values stay.
    bool SaveMeasurementValues(Measurement* measurement);
    /// What deleting the item would take from rulers that stay: an
    /// alternative's values on every rating of every decision maker
    /// (reference ratings included), a criterion's on its parent's criteria
    /// weightings. Read from the file, loaded or not.
    bool CollectValuesOf(ModelItem* item, std::vector<RulerValue>& out);
    /// Gives the item (read in again after its delete, under a new id) the
    /// values CollectValuesOf took: stored on each ruler that still exists,
    /// placed on those loaded, all or nothing. Each loaded ruler that got a
    /// value is announced.
    bool RestoreValuesOf(ModelItem* item, const std::vector<RulerValue>& values);

    // ---- names ----

    /// A name for a new item of the kind that none of that kind uses yet:
    /// the name itself, "Copy of X", "Copy of X(1)", ... for a given name,
    /// "X1", "X2", ... for a default one. Always within the name limit.
    wxString MakeCopyName(const wxString& name, bool nameGiven, ModelItemKind kind, Criterion* criterion,
                          DecisionMaker* decisionMaker);
    bool ItemNameExists(const wxString& name, ModelItemKind kind, Criterion* criterion, DecisionMaker* decisionMaker);
    /// Asks the model file, not the loaded tree, ignoring case.
    bool CriterionNameExists(const wxString& name);
    /// The alternative of that name ignoring case, ordinary before reference
    /// and the lower id first; null when there is none. Looked up in an index
    /// that the model's own operations keep, so large imports stay linear.
    Alternative* FindAlternative(const wxString& name);
    /// The item of that kind and id among those in memory (the criteria
    /// tree as far as it is loaded); none when it is not, or no longer, there.
    ModelItem* FindLoadedItem(ModelItemKind kind, int id);

private:
    /// The message of a load or change (operation, with its ".  ") that the
    /// file system refused: the working copy or its folder, the system's
    /// reason, and what became of the model.
    wxString RefusalText(const wxString& operation, bool workingCopyLost) const;
    /// The end of a change's failure with no cause of its own to name.
    wxString AccessErrorTail(bool workingCopyLost) const;
    /// Why a change was refused once someone else wrote into the model's file.
    wxString RewrittenText() const;
    /// The text of a failure SQLite met as a damaged working copy; empty
    /// when it met none or the model has no file.
    wxString DamageText(const wxString& operation, bool workingCopyLost) const;

    // Its beginning and end are told to the observers.
    friend class ModelChangeUnit;

    /// Tells every observer, in the order they registered; an observer may
    /// unregister while being told.
    template <typename... Args, typename... Values>
    void Announce(void (ModelObserver::*event)(Args...), Values... values) {
        const std::vector<ModelObserver*> observers = observers_;
        for (ModelObserver* observer : observers)
            if (std::find(observers_.begin(), observers_.end(), observer) != observers_.end())
                (observer->*event)(values...);
    }
    /// The permission test of the item operations: false (and error 26)
    /// when refused.
    bool Permitted(Operation operation, ModelItemKind kind);
    /// Loads the criterion and every criterion below it, and lists their
    /// ids; false when one could not be loaded.
    bool LoadSubtree(Criterion* top, std::vector<int>& ids, const std::function<void()>& tick);
    /// Tells the observers that the subtree's rulers and criteria go.
    void AnnounceRemoval(Criterion* criterion, const std::function<void()>& tick);
    /// With detach, takes the measurement off its criterion (or the
    /// reference ratings): it goes to taken, or is deleted here without one.
    bool RemoveMeasurement(Measurement* measurement, bool detach, bool deleteFromStore,
                           std::unique_ptr<Measurement>* taken = nullptr);
    /// Fills openWarnings_ after a successful open.
    void CollectOpenWarnings();
    /// Indexes every alternative's name, telling progress now and then.
    void IndexAlternativeNames(const std::function<void()>& progress);
    void IndexAlternativeName(Alternative* alternative);
    void UnindexAlternativeName(Alternative* alternative);

    wxString path_;
    wxString openedPath_; // the file Open was given (the working copy)
    std::function<void()> beforeChange_;
    bool modified_ = false;
    bool weightsStale_ = true;
    std::unique_ptr<OwnedAlternatives> alternatives_;
    std::unique_ptr<OwnedAlternatives> referenceAlternatives_;
    std::unique_ptr<OwnedMeasurements> referenceRatings_;
    std::unique_ptr<Criterion> rootCriterion_;
    ModelStore store_;
    DecisionMakerList decisionMakers_;
    PermissionChecker permissions_;
    ModelError lastError_ = ModelErrorNone;
    ModelChangeLog changeLog_;
    bool lockedExclusive_ = false;
    wxArrayString openWarnings_;
    // Alternatives of both kinds by lower-case name; built on first lookup.
    std::multimap<wxString, Alternative*> alternativeNames_;
    bool alternativeNamesBuilt_ = false;
    std::vector<ModelObserver*> observers_;
};
