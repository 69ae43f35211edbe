#pragma once

#include "Seam.h"

// The desktop answers: application-modal message boxes over the active window and the
// platform's file dialogs. Filters come in the "text|pattern|text|pattern" form.
class WidgetSeam : public Seam {
public:
    void Message(MsgKind kind, const QString& caption, const QString& text) override;
    bool Ask(const QString& caption, const QString& text, Answer defaultAnswer) override;
    Choice AskYesNoCancel(const QString& caption, const QString& text) override;
    QString OpenFileNameIn(const QString& caption, const QString& filter, const QString& folder) override;
    std::optional<QString> Secret(const QString& caption, const QString& text) override;
    QString OpenFileName(const QString& caption, const QString& filter) override;
    QString SaveFileName(const QString& caption, const QString& filter, const QString& proposedName,
                         const QString& defaultSuffix) override;
    bool OpenDocument(const QString& path) override;

    // "Excel文件(*.xls)|*.xls|全部|*.*" -> "Excel文件(*.xls) (*.xls);;全部 (*.*)"
    static QString qtFilter(const QString& pipeFilter);
};
