/*
 * Holds the installed field tools in a file-level pointer, tells whether a field accepts a tool's
 * input, and places tool windows beside a control within the free area of its screen.
 */
#include "client/forms/fieldtools.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace sylvar::client {

namespace {
// Not owned. It only points at the tools the program installed.
FieldTools* installed = nullptr;
} // namespace

FieldTools* AppFieldTools() {
    return installed;
}

void SetAppFieldTools(FieldTools* tools) {
    installed = tools;
}

bool FieldTakesInput(const ClientDataSet& dataSet, const QString& fieldName) {
    if (dataSet.ReadOnly || !dataSet.Active())
        return false;
    const Field* field = dataSet.FindField(fieldName);
    return field && !field->ReadOnly && field->Kind() != FieldKind::Calculated;
}

void PlaceToolWindow(QWidget* window, const QRect& box) {
    // A window not yet shown may have an empty frame, so its size hint is used.
    const QSize size = window->frameGeometry().size().isEmpty() ? window->sizeHint() : window->frameGeometry().size();
    QScreen* screen = QGuiApplication::screenAt(box.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1 << 15, 1 << 15);
    QPoint at(box.left() - 2, box.bottom() + 1);
    // Example: box bottom 900, window height 200, area bottom 1039. Here 901+200 exceeds 1040, so
    // the window moves above the box.
    if (at.y() + size.height() > area.bottom() + 1)
        at.setY(box.top() - 2 - size.height());
    if (at.x() + size.width() > area.right() + 1)
        at.setX(area.right() + 1 - 2 - size.width());
    window->move(at);
}

} // namespace sylvar::client
