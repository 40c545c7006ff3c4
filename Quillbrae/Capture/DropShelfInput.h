#pragma once

#include <QUrl>

namespace quillbrae {

// One thing to capture: a local file or folder, or a link that is recorded and never fetched.
class DropShelfInput {
public:
    enum class Kind { localFile, remoteReference };

    static DropShelfInput localFile(QUrl url) { return {Kind::localFile, std::move(url)}; }
    static DropShelfInput remoteReference(QUrl url) { return {Kind::remoteReference, std::move(url)}; }

    Kind kind() const { return kind_; }
    const QUrl& url() const { return url_; }

    friend bool operator==(const DropShelfInput& a, const DropShelfInput& b)
    {
        return a.kind_ == b.kind_ && a.url_ == b.url_;
    }

private:
    DropShelfInput(Kind kind, QUrl url) : kind_(kind), url_(std::move(url)) { }

    Kind kind_;
    QUrl url_;
};

} // namespace quillbrae
