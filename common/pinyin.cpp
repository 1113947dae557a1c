/*
 * Forms a short code from text: ASCII letters and digits are kept upper-cased, each other
 * character becomes the initial initialOf returns, and characters without one are dropped.
 */
#include "common/pinyin.h"

#include <QList>

namespace sylvar {

QString PinyinInitials(const QString& text) {
    QString out;
    for (const char32_t c : text.toUcs4()) {
        if (c < 128) {
            if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
                out.append(QChar(char16_t(c)).toUpper());
            continue;
        }
        if (const char letter = pinyin_table::initialOf(c))
            out.append(QLatin1Char(letter));
    }
    return out;
}

} // namespace sylvar
