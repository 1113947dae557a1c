/*
 * Three independent helpers: finding the n-th separator, cutting an accelerator suffix from a
 * caption, and reading the host's name.
 */
#include "common/text.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include <unistd.h>

namespace sylvar {

int NthSeparator(QChar separator, const QString& text, int n) {
    if (n < 1)
        return 0;
    int seen = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == separator && ++seen == n)
            return int(i) + 1;
    }
    return 0;
}

QString StripAccelerator(const QString& caption) {
    const qsizetype at = caption.indexOf(QStringLiteral("(&"));
    return at < 0 ? caption : caption.left(at);
}

QString LocalComputerName() {
    char name[256] = {};
    // Passing one byte less than the zero-filled buffer keeps its last byte zero, so the name
    // stays terminated even when a long one is cut short.
    if (::gethostname(name, sizeof name - 1) != 0)
        throw std::runtime_error(std::string("cannot read the computer name: ") + std::strerror(errno));
    return QString::fromLocal8Bit(name);
}

} // namespace sylvar
