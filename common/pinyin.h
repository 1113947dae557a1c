#pragma once
// Pinyin initials of Chinese text, the usual way to form a short code from a
// name (洗洁精 gives XJJ). A character with several readings takes its most
// common one.

#include <QString>

namespace sylvar {

// The initial of each ideograph's reading, ASCII letters and digits upper-cased
// as they are; everything else is left out.
QString PinyinInitials(const QString& text);

namespace pinyin_table {
// The upper-case initial of an ideograph, or 0 when it has no reading.
char initialOf(char32_t c);
} // namespace pinyin_table

} // namespace sylvar
