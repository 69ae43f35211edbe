#pragma once

#include "Seam.h"

// The desktop answers: application-modal message boxes over the active window and the
// platform's file dialogs. Filters come in the "text|pattern|text|pattern" form.
class WidgetSeam : public Seam {
public:
    void message(MsgKind kind, const QString& caption, const QString& text) override;
    bool ask(const QString& caption, const QString& text, Answer defaultAnswer) override;
    Choice askYesNoCancel(const QString& caption, const QString& text) override;
    QString openFileNameIn(const QString& caption, const QString& filter, const QString& folder) override;
    std::optional<QString> secret(const QString& caption, const QString& text) override;
    QString openFileName(const QString& caption, const QString& filter) override;
    QString saveFileName(const QString& caption, const QString& filter, const QString& proposedName,
                         const QString& defaultSuffix) override;
    bool openDocument(const QString& path) override;

    // "Excel文件(*.xls)|*.xls|全部|*.*" -> "Excel文件(*.xls) (*.xls);;全部 (*.*)"
    static QString qtFilter(const QString& pipeFilter);
};
