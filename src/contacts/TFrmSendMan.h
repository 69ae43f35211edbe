/*
 * The sender manager, which is the contact manager fixed to type "S".
 */
#pragma once

#include "TFrmLinkMan.h"

class TFrmSendMan : public TFrmLinkMan {
    Q_OBJECT
public:
    explicit TFrmSendMan(QWidget* parent = nullptr) : TFrmLinkMan(QStringLiteral("S"), parent) {}
};
