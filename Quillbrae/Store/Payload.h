#pragma once

#include <QByteArray>

#include <optional>

namespace quillbrae {

// The value of a field kept in external storage. An object loaded from the store starts without
// its payloads; the first read fetches the value, so lists never pay for them.
class Payload {
public:
    bool isLoaded() const { return loaded_; }
    bool isModified() const { return modified_; }
    const std::optional<QByteArray>& bytes() const { return bytes_; }

    // The value the store holds (or will fetch on first read).
    void loadStored(std::optional<QByteArray> bytes) const
    {
        bytes_ = std::move(bytes);
        loaded_ = true;
    }
    void unload() const
    {
        bytes_.reset();
        loaded_ = false;
    }
    // A new value, to be written by the next save.
    void replace(std::optional<QByteArray> bytes)
    {
        bytes_ = std::move(bytes);
        loaded_ = true;
        modified_ = true;
    }
    void markSaved() { modified_ = false; }

private:
    // Loading on first read happens behind const getters.
    mutable std::optional<QByteArray> bytes_;
    mutable bool loaded_ = true;
    bool modified_ = false;
};

} // namespace quillbrae
