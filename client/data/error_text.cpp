#include "client/data/error_text.h"

#include <QRegularExpression>

namespace sylvar::client {

namespace {

struct Replacement {
    const char* contains;
    const char* shown; // nullptr: the range-error rewrite
};

// First match wins.
const Replacement kReplacements[] = {
    {"not a valid date", "日期输入错误，请重新输入！"},
    {"Cannot perform this operation on an empty dataset", "已经没有数据，不能删除！"},
    {"not a valid floating point value", "数据输入错误，请重输！"},
    // Whole-number fields (序号 and the like) fail the same way as decimal ones.
    {"not a valid integer value", "数据输入错误，请重输！"},
    {"Invalid input value.  Use escape key to abandon changes", "数据输入错误，请按Esc键后重输！"},
    {"Key violation", "已有相同的编号，不能修改！"},
    {"Field value required", "编号不能为空！"},
    {"I/O error 21", "驱动器未准备好，无法访问！"},
    {"read-only dataset", "此项资料不能修改！"},
    {"is not a valid value for", nullptr},
};

// «value is not a valid value for field 'X'. The allowed range is A to B»
// becomes « 'X'输入无效，输入范围是 A 至 B.»
QString rewriteRangeError(const QString& message) {
    const qsizetype open = message.indexOf(QStringLiteral(" '"));
    const qsizetype close = message.indexOf(QStringLiteral("'."), open + 2);
    const qsizetype range = message.indexOf(QStringLiteral("range is "));
    if (open < 0 || close < 0 || range < 0)
        return message;
    QString text = message.mid(open, close + 1 - open) + QStringLiteral("输入无效，输入范围是 ") +
                   message.mid(range + 9) + u'.';
    static const QRegularExpression to(QStringLiteral(" to "), QRegularExpression::CaseInsensitiveOption);
    text.replace(to, QStringLiteral(" 至 "));
    return text;
}

} // namespace

QString TranslateErrorMessage(const QString& message) {
    for (const Replacement& r : kReplacements) {
        if (!message.contains(QString::fromLatin1(r.contains)))
            continue;
        return r.shown ? QString::fromUtf8(r.shown) : rewriteRangeError(message);
    }
    return message;
}

} // namespace sylvar::client
