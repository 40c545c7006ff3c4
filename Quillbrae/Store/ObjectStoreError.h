#pragma once

#include <QString>

#include <exception>

namespace quillbrae {

// Why the object store could not open, read or save. Carries no user text: the app maps the kind
// to its own message.
class ObjectStoreError final : public std::exception {
public:
    enum class Kind {
        cannotOpen, // the file or its folder cannot be opened or created
        notAStore, // the file is not an SQLite database
        schemaMismatch, // an SQLite database of another schema or version
        databaseFailure, // a statement failed
        payloadFailure, // a payload file beside the database could not be written or read
        notInStore, // a payload was asked of an object that no longer belongs to a store
        inUse, // another process holds the store's data folder
    };

    struct Details {
        QString path; // the database or payload file concerned, when there is one
        int sqliteCode = 0; // SQLite's extended result code, when SQLite reported the failure
        int systemError = 0; // errno, when a system call failed
        QString foundVersion; // schemaMismatch: the version the file records, empty when none
        QString diagnostic; // SQLite's own wording, for debugging only
    };

    ObjectStoreError(Kind kind, Details details);

    Kind kind() const noexcept { return kind_; }
    const Details& details() const noexcept { return details_; }
    const char* what() const noexcept override;

private:
    Kind kind_;
    Details details_;
};

} // namespace quillbrae
