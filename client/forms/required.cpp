/*
 * Colours required captions red by style sheet, finds a control's caption by its buddy, and makes
 * the red legend.
 */
#include "client/forms/required.h"

#include <QLabel>

namespace sylvar::client {

void MarkRequired(QWidget* caption) {
    if (caption)
        caption->setStyleSheet(QStringLiteral("color: red;"));
}

QLabel* CaptionOf(QWidget* control) {
    // Searches the whole window and returns the first matching label.
    for (QLabel* l : control->window()->findChildren<QLabel*>()) {
        if (l->buddy() == control)
            return l;
    }
    return nullptr;
}

QLabel* RequiredNote(QWidget* parent, const QString& text) {
    auto* note = new QLabel(text, parent);
    note->setObjectName(QStringLiteral("labRequired"));
    MarkRequired(note);
    return note;
}

} // namespace sylvar::client
