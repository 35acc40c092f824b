// Decision makers and the model's list of them.
#pragma once

#include "model/DecisionMakerArray.h"
#include "model/Measurement.h"
#include "model/ModelError.h"
#include "model/ModelItem.h"
#include "storage/Role.h"

#include <memory>

class DecisionMaker;
class ModelStoreInterface;
class PermissionChecker;

/// A person whose ratings and weightings count. The stored type code is also
/// the permission role of the current user (see Role).
class DecisionMaker : public ModelItem {
public:
    /// The stored password is that of the empty password.
    DecisionMaker(int id, const wxString& name, int type);

    /// The stored type code, as the file and the XML keep it.
    int GetType() const { return type_; }
    void SetType(int type) { type_ = type; }
    Role GetRole() const { return RoleFromStoredType(type_); }
    void SetRole(Role role) { type_ = StoredType(role); }
    /// The stored form of the password, never the password itself.
    wxString GetPasswordHash() const { return passwordHash_; }
    /// Takes a stored form as it is (database, XML, another decision maker);
    /// an empty one becomes the stored form of the empty password.
    void SetPasswordHash(const wxString& storedForm);
    /// Stores the stored form of a typed password; the text is not kept.
    /// When no stored form can be made the old one stays (answers false).
    bool SetPassword(const wxString& password);

    ModelItemKind GetItemKind() const override { return ItemKindDecisionMaker; }
    wxString GetKindName() const override;

private:
    int type_;
    wxString passwordHash_;
};

/// What the decision-maker list needs of its model: the model's error report
/// and taking a decision maker's rulers out of the loaded model.
class DecisionMakerListOwner {
public:
    /// Keeps the code as the model's last error.
    virtual void SetLastError(ModelError code) = 0;
    /// Takes every measurement of the decision maker out of the loaded model
    /// into scratch, which the caller owns (earlier contents are deleted).
    virtual void DropDecisionMakerMeasurements(int decisionMakerId, OwnedMeasurements* scratch) = 0;
    /// The decision maker took new values: the rulers he owns show his name,
    /// and so do the weightings that place him.
    virtual void DecisionMakerChanged(DecisionMaker*) {}
    /// The decision maker left the list and the file; it is still alive.
    virtual void DecisionMakerRemoved(DecisionMaker*) {}
    virtual ~DecisionMakerListOwner() = default;
};

/// The model's decision makers: loaded, added, updated and removed through
/// the store after a permission test, with unique names for new ones, and
/// the subset that may own criteria weightings.
class DecisionMakerList {
public:
    DecisionMakerList();
    virtual ~DecisionMakerList();

    DecisionMakerList(const DecisionMakerList&) = delete;
    DecisionMakerList& operator=(const DecisionMakerList&) = delete;

    virtual void SetStore(ModelStoreInterface* store) { store_ = store; }
    virtual void SetPermissionChecker(PermissionChecker* checker) { checker_ = checker; }
    virtual void SetOwner(DecisionMakerListOwner* owner) { owner_ = owner; }
    /// Writes the new values through the store and only then into the
    /// decision maker. An empty name keeps the old one; an empty stored
    /// password becomes that of the empty password. With force the
    /// permission test is skipped.
    virtual ModelError Update(DecisionMaker* decisionMaker, const wxString& name, const wxString& passwordHash,
                              const wxString& comments, int type, bool force);
    /// Takes the decision maker's measurements out of the loaded model into
    /// measurements (none: they are deleted here), then deletes it from the
    /// store and from the list; the object goes to removed, or is deleted
    /// here without one.
    virtual ModelError Remove(DecisionMaker* decisionMaker, OwnedMeasurements* measurements,
                              std::unique_ptr<DecisionMaker>* removed = nullptr);
    /// Reloads every decision maker from the store.
    virtual bool Load();
    virtual DecisionMakerArray* GetAll() const { return all_.get(); }
    virtual DecisionMakerArray* GetWeightingOwners() const { return weightingOwners_.get(); }
    virtual DecisionMaker* FindById(int id) const;
    /// The base name, else the base name followed by 1, 2, ... ("%s%d"),
    /// the first that no decision maker has, ignoring case.
    virtual wxString MakeUniqueName(const wxString& baseName) const;
    virtual void RebuildWeightingOwners();
    virtual void Clear();
    virtual void Notify(ModelError code);

    /// A new decision maker named after name (or "DM"), stored and listed;
    /// null on failure. The result code goes to *code as well.
    DecisionMaker* AddDecisionMaker(ModelError* code, const wxString& name, const wxString& passwordHash,
                                    const wxString& comments, int type);
    /// The first decision maker with this name, of the same length, exactly
    /// or ignoring case.
    DecisionMaker* FindByName(const wxString& name, bool caseSensitive) const;

    // The names the windows and reports use for the same operations.
    DecisionMaker* FindByID(int id) const { return FindById(id); }
    DecisionMakerArray* GetVisible() const { return GetWeightingOwners(); }
    ModelError UpdateDecisionMaker(DecisionMaker* decisionMaker, const wxString& name, const wxString& passwordHash,
                                   const wxString& comments, int type, bool force) {
        return Update(decisionMaker, name, passwordHash, comments, type, force);
    }
    ModelError RemoveDecisionMaker(DecisionMaker* decisionMaker, OwnedMeasurements* measurements,
                                   std::unique_ptr<DecisionMaker>* removed = nullptr) {
        return Remove(decisionMaker, measurements, removed);
    }

private:
    ModelStoreInterface* store_ = nullptr;
    PermissionChecker* checker_ = nullptr;
    DecisionMakerListOwner* owner_ = nullptr;
    std::unique_ptr<OwnedDecisionMakers> all_;
    std::unique_ptr<DecisionMakerRefs> weightingOwners_;
};
