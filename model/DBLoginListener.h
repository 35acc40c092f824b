// Observers told when a model database has been connected or opened.
#pragma once

#include <wx/string.h>

class DBManager;

/// Told by the model store when a model database is opened; the solver
/// bridge is one, and hands the database to the solver library.
class DBLoginListener {
public:
    /// A data source is to be opened by model name, user and password. The
    /// model store never calls it.
    virtual bool Connect(const wxString& name, const wxString& user, const wxString& password) = 0;
    /// The model database is open and the user logged in. The database stays
    /// owned by the store and valid until the store closes or opens another
    /// model.
    virtual void DatabaseOpened(DBManager* database) = 0;
    virtual ~DBLoginListener() = default;
};

/// Where login listeners register; the model store is one.
class DBLoginListenerRegistry {
public:
    /// Appends the listener; neither duplicates nor null are refused.
    virtual void AddLoginListener(DBLoginListener* listener) = 0;
    /// Removes the first occurrence; an unknown listener changes nothing.
    virtual void RemoveLoginListener(DBLoginListener* listener) = 0;
    virtual ~DBLoginListenerRegistry() = default;
};
