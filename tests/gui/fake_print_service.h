#pragma once

#include "gui/printing/print_service.h"

#include <QByteArray>
#include <QStringList>

namespace tolvane::test {

// Printing without a printer: records each job's name and answers as told.
// A job answered "printed" really paints its pages, onto a PDF writer.
class FakePrintService final : public PrintService {
public:
    enum class Answer { printed, canceled, failed };
    static constexpr auto failureSentence = u"The printer is out of paper.";

    bool canPrint() const override { return m_canPrint; }
    QFuture<bool> print(QWidget* dialogParent, const QString& jobName, PagePainter paint) override;

    void setCanPrint(bool canPrint) { m_canPrint = canPrint; }
    void setAnswer(Answer answer) { m_answer = answer; }
    const QStringList& jobNames() const { return m_jobNames; }
    // The pages of the last printed job, as a PDF file.
    const QByteArray& printedPages() const { return m_printedPages; }

private:
    bool m_canPrint = true;
    Answer m_answer = Answer::printed;
    QStringList m_jobNames;
    QByteArray m_printedPages;
};

} // namespace tolvane::test
