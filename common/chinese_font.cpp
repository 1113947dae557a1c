/*
 * Sets the application's default font at 10 points, with Noto Sans tried after the CJK face in the
 * family list.
 */
#include "common/chinese_font.h"

#include <QFont>
#include <QGuiApplication>

namespace sylvar {

void useChineseFont(QGuiApplication& app) {
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans")});
    font.setPointSize(10);
    app.setFont(font);
}

} // namespace sylvar
