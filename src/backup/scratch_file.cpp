#include "backup/scratch_file.h"
#include "platform/errors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

using namespace Qt::StringLiterals;

namespace tolvane {

ScratchFile::ScratchFile(const QString& beside) {
    QTemporaryFile file(beside + u".XXXXXX"_s);
    file.setAutoRemove(false);
    if (!file.open())
        throw PlatformError(
            file.error(),
            u"Unable to write %1: %2"_s.arg(QDir::toNativeSeparators(beside), file.errorString()));
    m_path = file.fileName();
}

ScratchFile::~ScratchFile() {
    if (m_kept)
        return;
    QFile::remove(m_path + u"-journal"_s);
    QFile::remove(m_path);
}

} // namespace tolvane
