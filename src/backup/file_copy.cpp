#include "backup/file_copy.h"
#include "platform/file_failure.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace tolvane {

void copyRemainingBytes(QFile& source, QFileDevice& target,
                        const std::function<void(qint64 copied)>& copied) {
    constexpr qint64 pieceLength = 1 << 20;
    qint64 total = 0;
    while (!source.atEnd()) {
        const QByteArray piece = source.read(pieceLength);
        if (piece.isEmpty() && source.error() != QFileDevice::NoError)
            failFileAccess(u"read"_s, source.fileName(), source);
        if (target.write(piece) != piece.size())
            failFileAccess(u"write"_s, target.fileName(), target);
        total += piece.size();
        if (copied)
            copied(total);
    }
}

} // namespace tolvane
