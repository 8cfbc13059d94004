#pragma once

#include <QString>

namespace tolvane {

// A new, empty file under a unique name beside another path, for work that
// is put in place only once it is whole. Unless kept, it goes when the object
// goes, together with any journal the engine left beside it.
class ScratchFile {
public:
    // Throws a PlatformError when the folder cannot take a new file.
    explicit ScratchFile(const QString& beside);
    ~ScratchFile();
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    const QString& path() const { return m_path; }
    // The file was moved into place: it is no longer removed.
    void keep() { m_kept = true; }

private:
    QString m_path;
    bool m_kept = false;
};

} // namespace tolvane
