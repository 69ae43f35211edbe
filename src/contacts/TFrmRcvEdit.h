/*
 * The receiver editor, which is the contact editor fixed to type "R".
 */
#pragma once

#include "TFrmLinkEdit.h"

class TFrmRcvEdit : public TFrmLinkEdit {
    Q_OBJECT
public:
    explicit TFrmRcvEdit(QWidget* parent = nullptr) : TFrmLinkEdit(QStringLiteral("R"), parent) {}
};
