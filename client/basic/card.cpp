/*
 * Builds a read-only card dialog: each (caption, value) pair becomes one row of a two-column grid
 * of labels, with a right-aligned close button below that accepts the dialog. The window is fixed
 * to the size its layout asks for. The value labels are returned in row order so a caller can fill
 * or find them later.
 */
#include "client/basic/card.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

namespace sylvar::client {

QList<QLabel*> BuildCard(QDialog* dialog, const QList<std::pair<QString, QString>>& rows, const QStringList& names) {
    // No maximize or minimize buttons; the fixed-size hint and setFixedSize below keep the card
    // from being resized.
    dialog->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    QList<QLabel*> values;
    for (int i = 0; i < rows.size(); ++i) {
        grid->addWidget(new QLabel(rows[i].first, dialog), i, 0);
        auto* value = new QLabel(rows[i].second, dialog);
        // Names are matched to rows by position: extra names are ignored, and rows past the end of
        // names leave their labels unnamed.
        if (i < names.size())
            value->setObjectName(names[i]);
        value->setMinimumWidth(260);
        // The values can be selected and copied but never edited.
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(value, i, 1);
        values.append(value);
    }
    auto* close = new QPushButton(QStringLiteral("关闭"), dialog);
    close->setObjectName(QStringLiteral("btnClose"));
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(16, 14, 16, 12);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    // Fixed only after every row is laid out, so the card is exactly as large as its content.
    dialog->setFixedSize(dialog->sizeHint());
    return values;
}

} // namespace sylvar::client
