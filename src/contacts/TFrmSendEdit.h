/*
 * The sender editor, which is the contact editor fixed to type "S".
 */
#pragma once

#include "TFrmLinkEdit.h"

class TFrmSendEdit : public TFrmLinkEdit {
    Q_OBJECT
public:
    explicit TFrmSendEdit(QWidget* parent = nullptr) : TFrmLinkEdit(QStringLiteral("S"), parent) {}
};
