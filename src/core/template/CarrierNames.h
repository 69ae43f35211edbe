#pragma once

#include <QStringList>

// The courier companies as the marketplaces' bulk-shipping lists name them; a template's
// carrier is chosen among them or typed.
inline const QStringList& carrierNames() {
    static const QStringList names{
        QStringLiteral("顺丰速运"),     QStringLiteral("中通快递"), QStringLiteral("圆通速递"),
        QStringLiteral("申通快递"),     QStringLiteral("韵达快递"), QStringLiteral("极兔速递"),
        QStringLiteral("邮政快递包裹"), QStringLiteral("EMS"),      QStringLiteral("京东快递"),
        QStringLiteral("德邦快递"),     QStringLiteral("丰网速运"), QStringLiteral("优速快递"),
        QStringLiteral("跨越速运"),     QStringLiteral("宅急送"),   QStringLiteral("安能物流")};
    return names;
}
