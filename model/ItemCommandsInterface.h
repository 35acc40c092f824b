// What the model XML document and the import dialog need of the item
// commands that edit the model for the main window.
#pragma once

#include "model/ItemKinds.h"

class Alternative;
class Criterion;
class Measurement;
class ModelItem;

/// The item commands through which model XML is read into the open model,
/// so that the undo record and the change log follow every change as if the
/// user had made it (the views follow the model itself). The window layer's
/// item commands implement it; the model layer sees no window code.
class ItemCommandsInterface {
public:
    /// Creates the alternative named after the template (the model makes the
    /// name unique); *created (when given) receives it or null.
    virtual bool NewAlternative(Alternative* templ, Alternative** created) = 0;
    /// Creates a rating or weighting from the template's name, comments,
    /// reference flag and owner (the current user when it has none).
    virtual bool NewMeasurement(MeasurementKind measurementKind, Criterion* criterion, Measurement* templ,
                                Measurement** created) = 0;
    /// Creates a child of the parent from the template's name, comments and
    /// direction of preference.
    virtual bool NewCriterion(Criterion* parent, Criterion* templ, Criterion** created) = 0;
    /// Deletes an alternative, criterion or measurement; with interactive
    /// false nothing is asked and no undo record is left.
    virtual bool DeleteItem(ModelItem* item, bool interactive) = 0;
    /// Loads the criterion's children and measurements when not loaded yet.
    virtual bool LoadCriterion(Criterion* criterion, bool reportFailure) = 0;
    /// Whether the current user may add a measurement of the item kind
    /// (3-6) for the decision maker on the criterion (null for a reference
    /// rating), and the criterion holds none of that kind for him yet.
    virtual bool CheckNewMeasurement(Criterion* criterion, ModelItemKind itemKind, int decisionMakerId,
                                     bool showMessage) = 0;
    /// Leaves the main window without an undo record.
    virtual void ClearUndo() = 0;
    /// Keeps the commands' change lines from now on until ReleaseLines: a
    /// change that may still be taken back whole is told only once it stands.
    virtual void HoldLines() {}
    /// Tells the held lines (keep) or drops them (the change was taken back).
    virtual void ReleaseLines(bool /*keep*/) {}
    /// How many refusals and failures the commands have told the user so
    /// far. A reader compares it around a command that failed, so that a
    /// cause already shown is not followed by a second, vaguer box.
    virtual unsigned long CountToldFailures() const { return 0; }

protected:
    ~ItemCommandsInterface() = default;
};
