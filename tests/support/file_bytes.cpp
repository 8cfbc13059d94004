#include "support/file_bytes.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

namespace tolvane::test {

QByteArray readFileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFileBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QStringList filesUnder(const QString& folder) {
    QStringList files;
    const QDir dir(folder);
    for (const QFileInfo& entry :
         dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (entry.isDir())
            for (const QString& inner : filesUnder(entry.filePath()))
                files << entry.fileName() + u'/' + inner;
        else
            files << entry.fileName();
    }
    return files;
}

QMap<QString, QByteArray> folderSnapshot(const QString& folder) {
    QMap<QString, QByteArray> files;
    for (const QString& file : filesUnder(folder))
        files.insert(file, QCryptographicHash::hash(readFileBytes(QDir(folder).filePath(file)),
                                                    QCryptographicHash::Sha256));
    return files;
}

} // namespace tolvane::test
