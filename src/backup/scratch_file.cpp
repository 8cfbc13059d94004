#include "backup/scratch_file.h"
#include "platform/file_failure.h"

#include <QFile>
#include <QTemporaryFile>

using namespace Qt::StringLiterals;

namespace tolvane {

ScratchFile::ScratchFile(const QString& beside) {
    QTemporaryFile file(beside + u".XXXXXX"_s);
    file.setAutoRemove(false);
    if (!file.open())
        failFileAccess(u"write"_s, beside, file);
    m_path = file.fileName();
}

ScratchFile::~ScratchFile() {
    if (m_kept)
        return;
    QFile::remove(m_path + u"-journal"_s);
    QFile::remove(m_path);
}

} // namespace tolvane
