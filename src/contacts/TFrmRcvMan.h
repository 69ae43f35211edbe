/*
 * The receiver manager, which is the contact manager fixed to type "R".
 */
#pragma once

#include "TFrmLinkMan.h"

class TFrmRcvMan : public TFrmLinkMan {
    Q_OBJECT
public:
    explicit TFrmRcvMan(QWidget* parent = nullptr) : TFrmLinkMan(QStringLiteral("R"), parent) {}
};
